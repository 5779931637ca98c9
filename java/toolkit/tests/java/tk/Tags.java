package tk;

/* The tags of the test peers: "a", "b", "c", ... */
public class Tags {
    public static String of(int i) {
        char[] tag = {(char) ('a' + i)};
        return new String(tag);
    }
}
