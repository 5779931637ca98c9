package cn;

/** Has no constructor without arguments. */
public class NoDefault {
    public NoDefault(int x) {
    }
}
