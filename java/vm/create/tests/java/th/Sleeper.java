package th;

/* Sleeps for its time; notes how its sleep ended. */
class Sleeper extends Thread {
    private final long millis;
    String ended = "running";
    volatile boolean asleep;

    /* Lets the caller's time pass until the thread sleeps. */
    void awaitSleep() {
        while (!asleep) {
            try {
                sleep(10);
            } catch (InterruptedException e) {
            }
        }
    }

    Sleeper(long millis) {
        this(null, millis);
    }

    Sleeper(ThreadGroup group, long millis) {
        super(group, "sleeper");
        this.millis = millis;
    }

    public void run() {
        try {
            asleep = true;
            sleep(millis);
            ended = "slept";
        } catch (ThreadDeath death) {
            ended = Threads.thrown(death).concat(" in ").concat(getName());
            throw death;
        } catch (InterruptedException e) {
            ended = "interrupted";
        }
    }
}
