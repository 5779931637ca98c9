// A class without any main.
public class NoMain {
    public static void start(String[] args) {
    }
}
