// Answers whether the heap's total size (Runtime.totalMemory) is at least
// and at most the two numbers given.
public class HeapSize {
    public static void main(String[] args) {
        long total = Runtime.getRuntime().totalMemory();
        long least = Long.parseLong(args[0]);
        long most = Long.parseLong(args[1]);
        System.out.println(total >= least && total <= most ? "within" : "outside: ".concat(String.valueOf(total)));
    }
}
