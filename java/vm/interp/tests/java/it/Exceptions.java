package it;

/** Throwing, catching across frames, and the stack a handler finds. */
public class Exceptions {
    static Object lock = new Object();
    static int counter;

    static int thrower(int k) {
        if (k > 0) throw new RuntimeException("deep");
        return k;
    }

    static int catchInCaller(int k) {
        try {
            return thrower(k) + 1;
        } catch (RuntimeException e) {
            return 100;
        }
    }

    /** The handler sees only the exception on its stack: a value pushed
     * before the call is gone. */
    static int stackAtHandler(int k) {
        int r = 5;
        try {
            r = r + 7 * thrower(k);
        } catch (RuntimeException e) {
            r = r + 1;
        }
        return r;
    }

    static int uncaught(int k) { return thrower(k); }
    static int throwNull() throws Throwable { Throwable t = null; throw t; }

    static int divideCaught(int a, int b) {
        try {
            return a / b;
        } catch (ArithmeticException e) {
            return -7;
        }
    }

    static int caughtByType(int k) {
        try {
            if (k == 1) throw new IllegalStateError();
            if (k == 2) throw new RuntimeException();
            return 0;
        } catch (IllegalStateError e) {
            return 1;
        } catch (RuntimeException e) {
            return 2;
        }
    }

    static synchronized int lockedThrow(int k) {
        counter++;
        return thrower(k);
    }

    static int throughSynchronized(int k) {
        try {
            return lockedThrow(k);
        } catch (RuntimeException e) {
            return 42;
        }
    }

    static int monitorBlock(int k) {
        synchronized (lock) {
            if (k > 0) return thrower(k);
            return 3;
        }
    }

    static int nullMonitor() { Object o = null; synchronized (o) { return 1; } }
    static Object lockObject() { return lock; }

    /** An exception a native raises: the constructor's fillInStackTrace. */
    static int messages() {
        try {
            throw new RuntimeException("text");
        } catch (RuntimeException e) {
            return e.getMessage() == "text" ? 1 : 0;
        }
    }
}

class IllegalStateError extends Error {
}
