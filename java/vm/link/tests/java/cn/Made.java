package cn;

/** Made by Class.newInstance: the constructor leaves its mark. */
public class Made {
    public static int made;

    public Made() {
        made++;
    }
}
