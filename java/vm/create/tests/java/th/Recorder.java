package th;

/* A group that keeps what reached its uncaughtException. */
class Recorder extends ThreadGroup {
    Thread thread;
    Throwable thrown;

    Recorder(String name) {
        super(name);
    }

    public void uncaughtException(Thread t, Throwable e) {
        thread = t;
        thrown = e;
    }
}
