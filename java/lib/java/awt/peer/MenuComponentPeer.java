package java.awt.peer;

/* What a menu component asks of the toolkit's half of it. */
public interface MenuComponentPeer {
    void dispose();
}
