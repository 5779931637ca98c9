package th;

/* Throws an exception it keeps out of run. */
class Thrower extends Thread {
    IllegalArgumentException thrown;

    Thrower(ThreadGroup group) {
        super(group, "thrower");
    }

    public void run() {
        thrown = new IllegalArgumentException("from run");
        throw thrown;
    }
}
