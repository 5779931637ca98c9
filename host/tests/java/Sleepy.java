// Threads that sleep: their waits end only as the task's messages (the
// clock's) keep flowing while Java runs.
public class Sleepy implements Runnable {
    public void run() {
        try {
            Thread.sleep(100);
        } catch (InterruptedException e) {
        }
        System.out.println("the worker woke first");
    }

    public static void main(String[] args) throws InterruptedException {
        new Thread(new Sleepy()).start();
        Thread.sleep(300);
        System.out.println("then main");
    }
}
