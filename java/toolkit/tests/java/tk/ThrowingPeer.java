package tk;

/* A peer whose mouse-down handler throws. */
public class ThrowingPeer extends RecordingPeer {
    public ThrowingPeer(String tag) {
        super(tag);
    }

    public void handleMouseDown(long when, int data, int x, int y, int clickCount, int modifiers) {
        throw new IllegalArgumentException("thrown by the handler");
    }
}
