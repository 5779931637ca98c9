package tg;

/* Methods the tests call from their threads' bodies. */
public class Compute {
    static int answer() {
        return 42;
    }

    static synchronized int locked() {
        return 7;
    }

    /* A log of which thread ran each step of record's loops. */
    static int[] turns = new int[4096];
    static int taken;

    static int record(int who, int steps) {
        for (int i = 0; i < steps; i++) {
            if (taken < turns.length) {
                turns[taken++] = who;
            }
        }
        return steps;
    }

    /* The number of runs of one thread's steps in the log, and the
     * longest. */
    static int runs() {
        int runs = taken > 0 ? 1 : 0;
        for (int i = 1; i < taken; i++) {
            if (turns[i] != turns[i - 1]) {
                runs++;
            }
        }
        return runs;
    }

    static int longestRun() {
        int longest = 0, run = 0;
        for (int i = 0; i < taken; i++) {
            run = i > 0 && turns[i] == turns[i - 1] ? run + 1 : 1;
            if (run > longest) {
                longest = run;
            }
        }
        return longest;
    }

    static int sum(int n) {
        int total = 0;
        for (int i = 1; i <= n; i++) {
            total += i;
        }
        return total;
    }
}
