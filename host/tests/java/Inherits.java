// main comes from the superclass; a main of another signature here does
// not hide it.
public class Inherits extends Quiet {
    public static void main(int count) {
    }
}
