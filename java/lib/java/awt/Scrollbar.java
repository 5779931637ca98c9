package java.awt;

import java.awt.peer.ScrollbarPeer;

/*
 * A horizontal or vertical scroll bar with its value between its minimum
 * and maximum.  A user's arrow and page clicks move it by the line and
 * page increments and post SCROLL_LINE_UP ... SCROLL_PAGE_DOWN, dragging
 * the thumb SCROLL_ABSOLUTE, each with the position it moved to as its
 * argument (one past an end stays an argument; the value stays in range).  The
 * toolkit's natives read the orientation by position (the toolkit checks
 * the offset when it starts).
 */
public class Scrollbar extends Component {
    public static final int HORIZONTAL = 0;
    public static final int VERTICAL = 1;

    int value;
    int visible;
    int minimum;
    int maximum;
    int lineIncrement = 1;
    int orientation;
    int pageIncrement = 10;

    public Scrollbar() {
        this(VERTICAL);
    }

    public Scrollbar(int orientation) {
        this(orientation, 0, 0, 0, 0);
    }

    public Scrollbar(int orientation, int value, int visible, int minimum, int maximum) {
        if (orientation != HORIZONTAL && orientation != VERTICAL)
            throw new IllegalArgumentException("illegal scrollbar orientation");
        this.orientation = orientation;
        setValues(value, visible, minimum, maximum);
    }

    public void addNotify() {
        if (peer == null) attachPeer(getToolkit().createScrollbar(this));
        super.addNotify();
    }

    public int getOrientation() { return orientation; }

    public int getValue() { return value; }

    /* Kept between the minimum and the maximum. */
    public synchronized void setValue(int v) {
        value = v < minimum ? minimum : v > maximum ? maximum : v;
        ScrollbarPeer p = (ScrollbarPeer) peer;
        if (p != null) p.setValue(value);
    }

    public int getMinimum() { return minimum; }

    public int getMaximum() { return maximum; }

    public int getVisible() { return visible; }

    public synchronized void setLineIncrement(int l) {
        lineIncrement = l;
        ScrollbarPeer p = (ScrollbarPeer) peer;
        if (p != null) p.setLineIncrement(l);
    }

    public int getLineIncrement() { return lineIncrement; }

    public synchronized void setPageIncrement(int l) {
        pageIncrement = l;
        ScrollbarPeer p = (ScrollbarPeer) peer;
        if (p != null) p.setPageIncrement(l);
    }

    public int getPageIncrement() { return pageIncrement; }

    /* A maximum below the minimum becomes the minimum. */
    public synchronized void setValues(int value, int visible, int minimum, int maximum) {
        if (maximum < minimum) maximum = minimum;
        if (value < minimum) value = minimum;
        if (value > maximum) value = maximum;
        this.value = value;
        this.visible = visible;
        this.minimum = minimum;
        this.maximum = maximum;
        ScrollbarPeer p = (ScrollbarPeer) peer;
        if (p != null) p.setValues(value, visible, minimum, maximum);
    }
}
