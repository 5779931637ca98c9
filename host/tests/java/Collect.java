// Runs the given number of collections, each after dropping some garbage.
public class Collect {
    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        for (int i = 0; i < n; i++) {
            Object[] garbage = new Object[1000];
            for (int j = 0; j < garbage.length; j++) garbage[j] = new int[10];
            garbage = null;
            Runtime.getRuntime().gc();
        }
        System.out.println("collected");
    }
}
