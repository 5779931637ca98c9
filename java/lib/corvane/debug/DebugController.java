package corvane.debug;

/** A debugger's handle on the VM's threads. */
public class DebugController {
    public native void sendInterrupt(Thread thread);

    public void setInstructionHook(Object hook) {
        setInstructionHook0(hook);
    }

    private native void setInstructionHook0(Object hook);

    /** Attaches the hook to the thread; the one attached before, or null. */
    public native ThreadHook setThreadHook(Thread thread, ThreadHook hook);

    public native ThreadHook getThreadHook(Thread thread);
}
