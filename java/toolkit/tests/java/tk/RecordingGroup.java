package tk;

/* A thread group that logs what its threads did not catch. */
public class RecordingGroup extends ThreadGroup {
    public RecordingGroup() {
        super("recording");
    }

    public void uncaughtException(Thread thread, Throwable thrown) {
        Log.add("uncaught ".concat(thread != null ? "thread " : "nothread ").concat(thrown.toString()));
    }
}
