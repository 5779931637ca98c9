package rg;

/** Protected and package members of another package. */
public class Guarded {
    protected int guarded = 5;
    int packaged = 6;

    protected String shielded() {
        return "shielded";
    }
}
