package lk;

public class Texts2 {
    public static String shared() {
        return "shared text";
    }
}
