package basis.awt;

import corvane.applet.AppletPeer;

/* The Java half of a native toolkit object.  The natives read the first
 * field by position: the applet peer the object belongs to, or null for an
 * object whose events go through the toolkit's own queue.  The toolkit's
 * dispatcher calls the handlers below by name and signature: the event's
 * time in milliseconds (0 for the kinds posted without one), the native
 * record's address, then the arguments of the kind; they do nothing here. */
public class ObjectPeer {
    public AppletPeer appletPeer;

    public void handleRepaint(long when, int data, int x, int y, int width, int height) {}
    public void handleExpose(long when, int data, int x, int y, int width, int height) {}
    public void handleMouseMoved(long when, int data, int x, int y, int modifiers) {}
    public void handleMouseDrag(long when, int data, int x, int y, int modifiers) {}
    public void handleMouseEnter(long when, int data, int x, int y) {}
    public void handleMouseExit(long when, int data, int x, int y) {}
    public void handleResize(long when, int data, int width, int height, int unused1, int unused2) {}
    public void handleMoved(long when, int data, int x, int y) {}
    public void handleQuit(long when) {}
    public void handleMouseDown(long when, int data, int x, int y, int clickCount, int modifiers) {}
    public void handleMouseUp(long when, int data, int x, int y, int clickCount, int modifiers) {}
    public void handleKeyPress(long when, int data, int x, int y, int key, int modifiers) {}
    public void handleKeyRelease(long when, int data, int x, int y, int key, int modifiers) {}
    public void handleActionKey(long when, int data, int x, int y, int key, int modifiers) {}
    public void handleActionKeyRelease(long when, int data, int x, int y, int key, int modifiers) {}
    public void handleAction(long when, int data) {}
    public void handleAction(long when, int data, int index) {}
    public void handleAction(long when, int data, boolean state) {}
    public void handleListChanged(long when, int data, int index, boolean selected) {}
    public void handleLineDown(long when, int data, int position) {}
    public void handleLineUp(long when, int data, int position) {}
    public void handlePageDown(long when, int data, int position) {}
    public void handlePageUp(long when, int data, int position) {}
    public void handleDragAbsolute(long when, int data, int position) {}
    public void handleGotFocus(long when, int data, int a1, int a2, int a3, int a4) {}
    public void handleLostFocus(long when, int data, int a1, int a2, int a3, int a4) {}
    public void nativeDragEnter(long when, int data, int a1, int a2, int a3, int a4) {}
    public void nativeDragOver(long when, int data, int a1, int a2, int a3) {}
    public void nativeDragLeave(long when, int data) {}
    public void nativeDragDrop(long when, int data, int a1, int a2, int a3, int a4) {}
}
