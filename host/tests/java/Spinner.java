// A thread that computes without pause beside main.  "sleep": main sleeps
// and then stops the spinner (its sleep must end while the spinner never
// waits); "wait": main waits with a time-out on a monitor nobody notifies;
// "daemon": the spinner is a daemon that never stops, and main just
// returns (the daemon must not keep the VM alive).
public class Spinner extends Thread {
    static volatile boolean stop;
    static long turns;

    public void run() {
        while (!stop) {
            turns++;
        }
    }

    public static void main(String[] args) throws InterruptedException {
        String mode = args[0];
        Spinner spinner = new Spinner();
        spinner.setDaemon(mode.equals("daemon"));
        spinner.start();
        if (mode.equals("sleep")) {
            Thread.sleep(50);
        } else if (mode.equals("wait")) {
            Object lock = new Object();
            synchronized (lock) {
                lock.wait(50);
            }
        }
        if (!mode.equals("daemon")) {
            stop = true;
            spinner.join();
        }
        System.out.println(mode + ": main is done");
    }
}
