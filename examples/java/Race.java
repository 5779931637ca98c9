// Two threads that only compute: the VM takes turns between them, so each
// sees the other's count grow while it is still counting.  Ends with
// status 3 through System.exit when either never saw the other.
public class Race implements Runnable {
    static volatile int[] counts = new int[2];
    static int[] seenAt = new int[2];
    final int me;

    Race(int me) {
        this.me = me;
    }

    public void run() {
        for (int i = 1; i <= 500000; i++) {
            counts[me] = i;
            if (seenAt[me] == 0 && counts[1 - me] > 0) seenAt[me] = i;
        }
    }

    public static void main(String[] args) throws InterruptedException {
        Thread first = new Thread(new Race(0), "first");
        Thread second = new Thread(new Race(1), "second");
        first.start();
        second.start();
        first.join();
        second.join();
        boolean turns = seenAt[0] > 0 && seenAt[1] > 0;
        System.out.println(turns ? "the threads took turns" : "one thread ran alone");
        if (!turns) System.exit(3);
    }
}
