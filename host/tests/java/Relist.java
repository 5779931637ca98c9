// A linked list of COUNT nodes built ROUNDS times over, the last list
// dropped (head = null) before each round: what was dropped must be
// collected, so only about one list is ever live.  tools/bench-java's
// live-heap line builds it once at two sizes.
public class Relist {
    static class Node {
        int value;
        Node next;

        Node(int value, Node next) {
            this.value = value;
            this.next = next;
        }
    }

    public static void main(String[] args) {
        int count = Integer.parseInt(args[0]);
        int rounds = Integer.parseInt(args[1]);
        Node head = null;
        for (int round = 1; round <= rounds; round++) {
            head = null;
            for (int i = 0; i < count; i++) {
                head = new Node(i, head);
            }
            long sum = 0;
            for (Node n = head; n != null; n = n.next) {
                sum += n.value;
            }
            System.out.println("round " + round + ": " + sum);
        }
    }
}
