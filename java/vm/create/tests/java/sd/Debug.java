package sd;

import corvane.debug.DebugController;
import corvane.debug.InvalidInfoException;
import corvane.debug.JavaPC;
import corvane.debug.JavaSourceLocation;
import corvane.debug.JavaStackFrameInfo;
import corvane.debug.MonitorInfo;
import corvane.debug.StackFrameInfo;
import corvane.debug.ThreadHook;
import corvane.debug.ThreadState;

/* Debugger class programs of the creation tests: they walk the frames of
 * a parked thread through the state the test (standing in for a
 * debugger) gave it, each answer or what it threw as text. */
public class Debug {
    static class Hook implements ThreadHook {
        String name;

        Hook(String name) {
            this.name = name;
        }
    }

    static String thrown(Throwable t) {
        return Security.thrown(t);
    }

    public static Parked park() {
        Parked t = new Parked();
        t.start();
        t.awaitParked();
        return t;
    }

    public static String release(Parked t) {
        t.release();
        try {
            t.join();
        } catch (InterruptedException e) {
        }
        return t.isAlive() ? "alive" : "ended";
    }

    static String methodOf(StackFrameInfo frame) {
        return ((JavaPC) frame.getPC()).getMethod().getName();
    }

    /* The frames from the state's current one, then how the walk ended. */
    public static String walk(Thread t) {
        String text = "";
        try {
            ThreadState state = ThreadState.getThreadState(t);
            text = Integer.toString(state.countStackFrames());
            for (StackFrameInfo f = state.getCurrentFrame(); ; f = f.getCaller()) {
                text = text.concat(" ").concat(methodOf(f));
            }
        } catch (Throwable e) {
            return text.concat(" | ").concat(thrown(e));
        }
    }

    public static String count(Thread t) {
        try {
            return Integer.toString(ThreadState.getThreadState(t).countStackFrames());
        } catch (Throwable e) {
            return thrown(e);
        }
    }

    /* The class, file, line, method and offset of the current frame. */
    public static String location(Thread t) {
        try {
            JavaPC pc = (JavaPC) ThreadState.getThreadState(t).getCurrentFrame().getPC();
            JavaSourceLocation where = (JavaSourceLocation) pc.getSourceLocation();
            JavaPC again = (JavaPC) where.getPC();
            return where.getClassName().concat(" ").concat(String.valueOf(where.getFileName())).concat(" ")
                    .concat(Integer.toString(where.getLineNumber())).concat(" ")
                    .concat(again.getMethod().getName()).concat(" ")
                    .concat(again.getPC() == pc.getPC() ? "same" : "differs");
        } catch (Throwable e) {
            return thrown(e);
        }
    }

    /* The offset of the current frame's instruction. */
    public static int offset(Thread t) {
        return ((JavaPC) ThreadState.getThreadState(t).getCurrentFrame().getPC()).getPC();
    }

    /* The caller and the pc of a frame info made with the address. */
    public static String forged(Thread t, int address) {
        JavaStackFrameInfo info = new JavaStackFrameInfo(ThreadState.getThreadState(t), address);
        String text;
        try {
            text = methodOf(info.getCaller());
        } catch (InvalidInfoException e) {
            text = thrown(e);
        }
        try {
            return text.concat(" | ").concat(((JavaPC) info.getPC()).getMethod().getName());
        } catch (InvalidInfoException e) {
            return text.concat(" | ").concat(thrown(e));
        }
    }

    /* A method of Parked, for the test to give a slot. */
    public static java.lang.reflect.Method parkedMethod() throws Exception {
        return Class.forName("sd.Parked").getDeclaredMethod("a", new Class[0]);
    }

    /* The class, file and line of offset 0 of the method. */
    public static String locationOf(java.lang.reflect.Method m) {
        try {
            JavaSourceLocation where = (JavaSourceLocation) new JavaPC(m, 0).getSourceLocation();
            return where.getClassName().concat(" ").concat(String.valueOf(where.getFileName())).concat(" ")
                    .concat(Integer.toString(where.getLineNumber()));
        } catch (Throwable e) {
            return thrown(e);
        }
    }

    public static String notDebugged() {
        try {
            return String.valueOf(ThreadState.getThreadState(Thread.currentThread()));
        } catch (Throwable e) {
            return thrown(e);
        }
    }

    public static String resume(Thread t) {
        ThreadState state = ThreadState.getThreadState(t);
        String before = state.isResumed() ? "resumed" : "stopped";
        state.resume();
        return before.concat(" ").concat(state.isResumed() ? "resumed" : "stopped");
    }

    static String nameOf(ThreadHook hook) {
        return hook == null ? "null" : ((Hook) hook).name;
    }

    public static String hooks() {
        DebugController c = new DebugController();
        Thread t = new Thread();
        String text = nameOf(c.getThreadHook(t));
        text = text.concat(" ").concat(nameOf(c.setThreadHook(t, new Hook("first"))));
        text = text.concat(" ").concat(nameOf(c.setThreadHook(t, new Hook("second"))));
        text = text.concat(" ").concat(nameOf(c.getThreadHook(t)));
        try {
            c.setThreadHook(null, null);
        } catch (Throwable e) {
            text = text.concat(" ").concat(thrown(e));
        }
        try {
            c.getThreadHook(null);
        } catch (Throwable e) {
            text = text.concat(" ").concat(thrown(e));
        }
        return text;
    }

    public static String unimplemented(int which) {
        MonitorInfo m = new MonitorInfo();
        DebugController c = new DebugController();
        try {
            switch (which) {
                case 0: return String.valueOf(m.getOwner());
                case 1: return Integer.toString(m.getEntryCount());
                case 2: return String.valueOf(m.getMonitorWaiters());
                case 3: return String.valueOf(m.getConditionWaiters());
                case 4: c.sendInterrupt(Thread.currentThread()); return "sent";
                default: c.setInstructionHook(null); return "set";
            }
        } catch (Throwable e) {
            return thrown(e);
        }
    }
}
