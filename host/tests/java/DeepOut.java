// Runs out of heap at a deep stack, in blocks of a few kilobytes, so that
// the error's own stack trace is larger than any free piece left.
public class DeepOut {
  static Object[] head;
  static String fill(int depth, int bytes) {
    if (depth > 0) return fill(depth - 1, bytes);
    try {
      for (;;) { Object[] node = new Object[2]; node[0] = head; node[1] = new byte[bytes]; head = node; }
    } catch (OutOfMemoryError e) {
      head = null;
      return "caught " + e.getClass().getName();
    }
  }
  public static void main(String[] a) {
    System.out.println("start");
    System.out.println(fill(Integer.parseInt(a[0]), Integer.parseInt(a[1])));
  }
}
