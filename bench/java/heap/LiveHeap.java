// A list of N small objects built and kept alive to the end, then walked:
// the collections on the way each mark everything built so far, so the
// time for 4,000,000 against 1,000,000 shows whether the heap grows with
// what lives (tools/bench-java runs it under -mx512m).
public class LiveHeap {
    static class Node {
        int value;
        Node next;

        Node(int value, Node next) {
            this.value = value;
            this.next = next;
        }
    }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        Node head = null;
        for (int i = 0; i < n; i++)
            head = new Node(i, head);
        long sum = 0;
        for (Node p = head; p != null; p = p.next)
            sum += p.value;
        System.out.println(sum);
    }
}
