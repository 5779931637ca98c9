package th;

/* Thread programs of the creation tests: each case returns what it saw,
 * or what it threw, as text. */
public class Threads {
    static String thrown(Throwable t) {
        String message = t.getMessage();
        String name = t.getClass().getName();
        return message == null ? name : name.concat(": ").concat(message);
    }

    static String of(boolean b) {
        return b ? "true" : "false";
    }

    static String of(long n) {
        return Integer.toString((int) n);
    }

    /* Sleeps for the time; how much of the clock passed, or what it threw. */
    public static String sleep(long millis) {
        long before = System.currentTimeMillis();
        try {
            Thread.sleep(millis);
        } catch (Throwable t) {
            return thrown(t);
        }
        return of(System.currentTimeMillis() - before);
    }

    public static String startTwice() {
        Thread t = new Sleeper(50);
        t.start();
        try {
            t.start();
            return "started twice";
        } catch (Throwable e) {
            return thrown(e);
        } finally {
            join(t);
        }
    }

    static void join(Thread t) {
        try {
            t.join();
        } catch (InterruptedException e) {
        }
    }

    /* isAlive before start, while it sleeps, after join. */
    public static String aliveness() {
        Sleeper t = new Sleeper(100);
        String before = of(t.isAlive());
        t.start();
        t.awaitSleep();
        String during = of(t.isAlive());
        join(t);
        return before.concat(" ").concat(during).concat(" ").concat(of(t.isAlive()));
    }

    /* countStackFrames of a new thread, and of the caller at two depths. */
    public static String stackFrames() {
        Thread t = new Thread();
        int here = Thread.currentThread().countStackFrames();
        int deeper = deeper();
        return of(t.countStackFrames()).concat(" ").concat(of(deeper - here));
    }

    static int deeper() {
        return Thread.currentThread().countStackFrames();
    }

    /* A thread of a Runnable: what run saw of its thread, after join. */
    public static String runsItsTarget() {
        Noter n = new Noter();
        Thread t = new Thread(n, "noter");
        t.start();
        join(t);
        return n.seen;
    }

    /* join with a time-out ends while the thread still sleeps. */
    public static String joinTimesOut() {
        Thread t = new Sleeper(1000);
        t.start();
        long before = System.currentTimeMillis();
        try {
            t.join(100);
        } catch (InterruptedException e) {
            return thrown(e);
        }
        String waited = of(System.currentTimeMillis() - before >= 100);
        String alive = of(t.isAlive());
        t.stop();
        join(t);
        return waited.concat(" ").concat(alive).concat(" ").concat(of(t.isAlive()));
    }

    /* stop reaches a sleeping thread as ThreadDeath, which it sees. */
    public static String stopsASleeper() {
        Sleeper s = new Sleeper(100000);
        s.start();
        s.awaitSleep();
        s.stop();
        // Stopped, it is no longer alive, though it has yet to see its
        // ThreadDeath: the caller's time passes until it has.
        String alive = of(s.isAlive());
        for (int i = 0; i < 100 && s.ended == "running"; i++) {
            sleep(10);
        }
        return alive.concat(" ").concat(s.ended);
    }

    /* An exception run does not catch reaches the thread's group. */
    public static String uncaughtReachesTheGroup() {
        Recorder group = new Recorder("recording");
        Thrower thrower = new Thrower(group);
        thrower.start();
        join(thrower);
        return of(group.thread == thrower).concat(" ").concat(of(group.thrown == thrower.thrown))
            .concat(" ").concat(thrown(group.thrown)).concat(" ").concat(of(group.activeCount()));
    }

    /* The same in the main group: the root group prints it. */
    public static String uncaughtIsPrinted() {
        Thrower thrower = new Thrower(null);
        thrower.start();
        join(thrower);
        return thrown(thrower.thrown);
    }

    /* A thread to wait for: a user thread that sleeps, then notes it. */
    public static boolean userThreadDone;

    public static void startUserThread(final int millis) {
        userThreadDone = false;
        new Thread(new Runnable() {
            public void run() {
                try {
                    Thread.sleep(millis);
                } catch (InterruptedException e) {
                }
                userThreadDone = true;
            }
        }, "user").start();
    }

    public static void startDaemon() {
        Thread t = new Sleeper(100000);
        t.setDaemon(true);
        t.start();
    }

    /* Two compute threads of one priority: how often the log of their
     * steps changes hands. */
    public static String computeTurns() {
        Counter.taken = 0;
        Counter a = new Counter(1), b = new Counter(2);
        a.start();
        b.start();
        join(a);
        join(b);
        return of(Counter.taken).concat(" ").concat(of(Counter.runs() > 10));
    }

    static String prefix(String s, int n) {
        return new String(new char[] {s.charAt(0), s.charAt(1), s.charAt(2), s.charAt(3), s.charAt(4),
                                      s.charAt(5), s.charAt(6)}, 0, n);
    }

    /* Names and groups as the constructors give them. */
    public static String namesAndGroups() {
        Thread mine = Thread.currentThread();
        Thread named = new Thread("named");
        ThreadGroup g = new ThreadGroup("inner");
        Thread inGroup = new Thread(g, "grouped");
        return mine.getName().concat(" ").concat(mine.getThreadGroup().getName()).concat(" ")
            .concat(named.getName()).concat(" ").concat(named.getThreadGroup().getName()).concat(" ")
            .concat(inGroup.getThreadGroup().getName()).concat(" ")
            .concat(inGroup.getThreadGroup().getParent().getName()).concat(" ")
            .concat(prefix(new Thread().getName(), 7));
    }

    public static void exit(int status) {
        Runtime.getRuntime().exit(status);
    }

    /* A suspended thread sleeps past its time and goes on only once resumed. */
    public static String suspendAndResume() {
        Sleeper s = new Sleeper(100);
        s.start();
        s.awaitSleep();
        s.suspend();
        try {
            Thread.sleep(400);
        } catch (InterruptedException e) {
        }
        String held = s.ended;
        s.resume();
        for (int i = 0; i < 100 && s.ended == "running"; i++) {
            try {
                Thread.sleep(10);
            } catch (InterruptedException e) {
            }
        }
        return held.concat(" ").concat(s.ended);
    }

    /* A started sleeper of the priority (the group allowing it). */
    public static Thread sleeperAt(int priority) {
        Sleeper s = new Sleeper(300);
        s.start();
        s.setPriority(priority);
        return s;
    }

    /* n sleepers at once in one group: how many the group held while they
     * slept, how many are left after joining them, and how many slept. */
    public static String manyThreads(int n) {
        ThreadGroup group = new ThreadGroup("many");
        Sleeper[] all = new Sleeper[n];
        for (int i = 0; i < n; i++) {
            all[i] = new Sleeper(group, 200);
            all[i].start();
        }
        int during = group.activeCount();
        int slept = 0;
        for (int i = 0; i < n; i++) {
            join(all[i]);
            if (all[i].ended == "slept") {
                slept++;
            }
        }
        for (int i = 0; i < 100 && group.activeCount() > 0; i++) {
            try {
                Thread.sleep(10);
            } catch (InterruptedException e) {
            }
        }
        return of(during).concat(" ").concat(of(group.activeCount())).concat(" ").concat(of(slept));
    }

    /* A thread stopped before it ran never runs, yet leaves its group and
     * wakes whoever joins it. */
    public static String stoppedBeforeItRan() {
        ThreadGroup group = new ThreadGroup("stillborn");
        Noter n = new Noter();
        Thread t = new Thread(group, n, "early");
        // Below the caller's priority, it waits for the processor until
        // the caller sleeps.
        Thread me = Thread.currentThread();
        int mine = me.getPriority();
        me.setPriority(mine + 2);
        t.setPriority(mine - 2);
        t.start();
        t.stop();
        me.setPriority(mine);
        for (int i = 0; i < 100 && group.activeCount() > 0; i++) {
            try {
                Thread.sleep(10);
            } catch (InterruptedException e) {
            }
        }
        return n.seen.concat(" ").concat(of(t.isAlive())).concat(" ").concat(of(group.activeCount()));
    }
}
