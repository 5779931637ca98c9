package basis.awt.windows;

import java.awt.Dimension;
import java.awt.Event;
import java.awt.Scrollbar;
import java.awt.peer.ScrollbarPeer;

/* The peer of a Scrollbar: a SCROLLBAR control that keeps the line and
 * page increments and moves its thumb on every scroll it reports. */
public class WScrollbarPeer extends WComponentPeer implements ScrollbarPeer {
    public WScrollbarPeer(Scrollbar target) {
        super(target);
        setValues(target.getValue(), target.getVisible(), target.getMinimum(), target.getMaximum());
        setLineIncrement(target.getLineIncrement());
        setPageIncrement(target.getPageIncrement());
    }

    protected void create(WComponentPeer parent) {
        pCreate(parent);
    }

    native void pCreate(WComponentPeer parent);

    /* As thick as the system's scroll bars, and long enough for both
     * arrows and a thumb. */
    public Dimension minimumSize() {
        boolean vertical = ((Scrollbar) target).getOrientation() == Scrollbar.VERTICAL;
        return vertical ? new Dimension(SCROLL_BAR, 3 * SCROLL_BAR) : new Dimension(3 * SCROLL_BAR, SCROLL_BAR);
    }

    public void setValue(int value) {
        nativeSetValue(value);
    }

    public void setValues(int value, int visible, int minimum, int maximum) {
        nativeSetData(value, minimum, maximum);
        nativeSetValue(value);
    }

    native void nativeSetValue(int value);

    native void nativeSetData(int first, int minimum, int maximum);

    public native void setLineIncrement(int l);

    public native void setPageIncrement(int l);

    public void handleLineUp(long when, int data, int position) {
        scrolled(data, when, Event.SCROLL_LINE_UP, position);
    }

    public void handleLineDown(long when, int data, int position) {
        scrolled(data, when, Event.SCROLL_LINE_DOWN, position);
    }

    public void handlePageUp(long when, int data, int position) {
        scrolled(data, when, Event.SCROLL_PAGE_UP, position);
    }

    public void handlePageDown(long when, int data, int position) {
        scrolled(data, when, Event.SCROLL_PAGE_DOWN, position);
    }

    public void handleDragAbsolute(long when, int data, int position) {
        scrolled(data, when, Event.SCROLL_ABSOLUTE, position);
    }

    /* The target's value stays in its range; the event carries the
     * position the control reported or computed. */
    void scrolled(int data, long when, int id, int position) {
        ((Scrollbar) target).setValue(position);
        post(data, new Event(target, when, id, 0, 0, 0, 0, new Integer(position)));
    }
}
