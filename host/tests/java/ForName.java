// Class.forName of each argument: the class's name, or what was thrown.
public class ForName {
  public static void main(String[] args) {
    for (int i = 0; i < args.length; i++) {
      try {
        System.out.println(Class.forName(args[i]).getName());
      } catch (Throwable t) {
        System.out.println(t.toString());
      }
    }
  }
}
