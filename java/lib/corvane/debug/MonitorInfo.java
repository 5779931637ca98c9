package corvane.debug;

/** What a debugger may ask about a monitor (this VM answers none of it). */
public class MonitorInfo {
    public native Thread getOwner();

    public native int getEntryCount();

    public native Thread[] getMonitorWaiters();

    public native Thread[] getConditionWaiters();
}
