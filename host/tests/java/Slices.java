// Two threads that compute without ever blocking or yielding: each counts
// until it has seen the other one count too, or gives up after a bound
// far beyond what one time slice holds.  Both see each other only when
// the VM takes turns between them.
public class Slices implements Runnable {
    static final int BOUND = 200000000;
    static volatile int[] counts = new int[2];
    static boolean[] saw = new boolean[2];
    final int me;

    Slices(int me) {
        this.me = me;
    }

    public void run() {
        int other = 1 - me;
        for (int i = 0; i < BOUND; i++) {
            counts[me]++;
            if (counts[other] > 1000 && counts[me] > 1000) {
                saw[me] = true;
                return;
            }
        }
    }

    public static void main(String[] args) throws InterruptedException {
        Thread a = new Thread(new Slices(0));
        Thread b = new Thread(new Slices(1));
        a.start();
        b.start();
        a.join();
        b.join();
        System.out.println(saw[0] ? "first saw second" : "first never saw second");
        System.out.println(saw[1] ? "second saw first" : "second never saw first");
    }
}
