package jn;

public class TargetSub extends Target {
    public int kind() {
        return 2;
    }
}
