// Two threads hand values through a one-value slot whose synchronized put
// and take wait while it is full or empty and notify the other side: every
// value costs each thread a wait and a notify, and the monitor passes from
// one to the other at every step.
// bench: size 100; test: size 1 prints 889127212
class Slot {
    private int value;
    private boolean full;

    synchronized void put(int v) throws InterruptedException {
        while (full)
            wait();
        value = v;
        full = true;
        notify();
    }

    synchronized int take() throws InterruptedException {
        while (!full)
            wait();
        full = false;
        notify();
        return value;
    }
}

public class Handoff {
    public static void main(String[] args) throws InterruptedException {
        final int n = (args.length > 0 ? Integer.parseInt(args[0]) : 1) * 1000;
        final Slot slot = new Slot();
        Thread producer = new Thread() {
            public void run() {
                try {
                    for (int i = 0; i < n; i++)
                        slot.put(i * 7 + 3);
                } catch (InterruptedException e) {
                }
            }
        };
        producer.start();
        int sum = 0;
        for (int i = 0; i < n; i++)
            sum = (sum * 31 + slot.take()) & 0x3fffffff;
        producer.join();
        System.out.println(sum);
    }
}
