package th;

/* Notes the thread that runs it and whether that thread is alive then. */
class Noter implements Runnable {
    String seen = "not run";

    public void run() {
        Thread me = Thread.currentThread();
        seen = me.getName().concat(" ").concat(Threads.of(me.isAlive()));
    }
}
