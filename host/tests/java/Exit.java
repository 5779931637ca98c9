// Prints a line, then ends the VM with the status its argument gives; the
// line after the exit never comes.  With "thread", another thread exits
// while main waits for it.
public class Exit implements Runnable {
    static int status;

    static int number(String text) {
        int n = 0;
        for (int i = 0; i < text.length(); i++) n = n * 10 + (text.charAt(i) - '0');
        return n;
    }

    public void run() {
        System.exit(status);
    }

    public static void main(String[] args) throws InterruptedException {
        System.out.println("leaving");
        status = number(args[0]);
        if (args.length > 1) {
            Thread t = new Thread(new Exit());
            t.start();
            t.join();
        } else {
            System.exit(status);
        }
        System.out.println("still here");
    }
}
