package tg;

/* Methods the tests call from their threads' bodies. */
public class Compute {
    static int answer() {
        return 42;
    }

    static synchronized int locked() {
        return 7;
    }

    static int sum(int n) {
        int total = 0;
        for (int i = 1; i <= n; i++) {
            total += i;
        }
        return total;
    }
}
