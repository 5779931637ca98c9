package th;

/* A compute loop that logs which thread took each of its steps. */
class Counter extends Thread {
    static int[] log = new int[4000];
    static int taken;
    private final int who;

    Counter(int who) {
        this.who = who;
    }

    public void run() {
        for (int i = 0; i < 2000; i++) {
            if (taken < log.length) {
                log[taken++] = who;
            }
        }
    }

    /* How many runs of one thread's steps the log holds. */
    static int runs() {
        int runs = taken > 0 ? 1 : 0;
        for (int i = 1; i < taken; i++) {
            if (log[i] != log[i - 1]) {
                runs++;
            }
        }
        return runs;
    }
}
