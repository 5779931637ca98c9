// An exception thrown a few calls deep, and one left by another thread
// while main goes on.
public class Uncaught implements Runnable {
    static void deeper(int n) {
        if (n == 0) throw new IllegalArgumentException("thrown three calls down");
        deeper(n - 1);
    }

    public void run() {
        throw new NullPointerException();
    }

    public static void main(String[] args) throws InterruptedException {
        if (args.length > 0) {
            Thread t = new Thread(new Uncaught(), "worker");
            t.start();
            t.join();
            System.out.println("main ends normally");
            return;
        }
        deeper(3);
    }
}
