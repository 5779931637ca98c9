package it;

/** try/finally, which ecj compiles for 1.1 into jsr and ret. */
public class Finally {
    static int log;

    static int plain(int k) {
        int r = 0;
        try {
            if (k == 0) return 1;
            r = 10 / k;
        } finally {
            log = log * 10 + 7;
        }
        return r;
    }

    static int run(int k) {
        log = 0;
        int r = plain(k);
        return r * 1000 + log;
    }

    static int nested(int k) {
        log = 0;
        try {
            try {
                if (k > 0) throw new RuntimeException();
                log = 1;
            } finally {
                log = log * 10 + 2;
            }
        } catch (RuntimeException e) {
            log = log * 10 + 3;
        } finally {
            log = log * 10 + 4;
        }
        return log;
    }

    static int divide(int k) {
        try {
            return 10 / k;
        } finally {
            log = log * 10 + 7;
        }
    }

    static int thrownThroughFinally(int k) {
        log = 0;
        try {
            return divide(k) * 100 + log;
        } catch (ArithmeticException e) {
            return 500 + log;
        }
    }

    static int loops(int n) {
        int sum = 0;
        for (int i = 0; i < n; i++) {
            try {
                sum += i;
            } finally {
                sum += 1;
            }
        }
        return sum;
    }
}
