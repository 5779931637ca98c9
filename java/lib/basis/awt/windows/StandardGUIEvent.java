package basis.awt.windows;

import basis.awt.ObjectPeer;

/* An event the toolkit handed to an applet's side instead of queueing it:
 * it holds the native record until the applet's event thread runs it
 * (processEvent) and lets it go (dispose).  The natives read the first two
 * fields by position: the record's address (0 when none, -1 for a record
 * the natives must not free) and a second word cleared with it. */
public class StandardGUIEvent {
    int nativeEvent;
    int nativeEventTag;
    ObjectPeer peer;

    public StandardGUIEvent(int nativeEvent, ObjectPeer peer) {
        this.nativeEvent = nativeEvent;
        this.peer = peer;
    }

    public ObjectPeer getPeer() {
        return peer;
    }

    /* Calls the peer's handler for the record's kind. */
    public native void processEvent();

    /* Gives the record back to the toolkit; a second call does nothing. */
    public native void dispose();
}
