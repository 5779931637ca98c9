package java.awt;

import java.awt.peer.ComponentPeer;
import java.awt.peer.ContainerPeer;

/*
 * A component that holds others, in the order they were added (the first
 * on top).  Adding to a container that has its peer gives the new child
 * its own; removing takes it away again.  A layout manager, when the
 * container has one, places the children whenever the container is
 * validated while it is not valid (a child added or removed, a size
 * changed), and says how large the container would like to be; without
 * one the children stay where the program put them.  The toolkit reads
 * no field of a container by position, but the fields of Window after
 * these are, so their number stays.
 */
public abstract class Container extends Component {
    private Component[] children = new Component[4];
    private int count;
    LayoutManager layoutMgr;

    protected Container() {}

    public int countComponents() { return count; }

    public Component getComponent(int n) {
        if (n < 0 || n >= count) throw new ArrayIndexOutOfBoundsException(n);
        return children[n];
    }

    public Component[] getComponents() {
        Component[] copy = new Component[count];
        System.arraycopy(children, 0, copy, 0, count);
        return copy;
    }

    public Insets insets() {
        ComponentPeer p = peer;
        return p instanceof ContainerPeer ? ((ContainerPeer) p).insets() : new Insets(0, 0, 0, 0);
    }

    public Insets getInsets() { return insets(); }

    public LayoutManager getLayout() { return layoutMgr; }

    public void setLayout(LayoutManager mgr) {
        layoutMgr = mgr;
        invalidate();
    }

    public Component add(Component c) {
        return add(c, -1);
    }

    /* At that position among the children (-1: the end). */
    public Component add(Component c, int pos) {
        if (pos > count || (pos < 0 && pos != -1)) throw new IllegalArgumentException("illegal component position");
        for (Container up = this; up != null; up = up.parent)
            if (up == c) throw new IllegalArgumentException("adding container's parent to itself");
        if (c.parent != null) {
            if (c.parent == this && pos > indexOf(c)) pos--;
            c.parent.remove(c);
        }
        if (pos < 0 || pos > count) pos = count;
        if (count == children.length) {
            Component[] more = new Component[2 * count];
            System.arraycopy(children, 0, more, 0, count);
            children = more;
        }
        System.arraycopy(children, pos, children, pos + 1, count - pos);
        children[pos] = c;
        count++;
        c.parent = this;
        if (peer != null) c.addNotify();
        invalidate();
        return c;
    }

    /* Adds at the end and tells the layout manager the name ("North",
     * "Center" ... for a BorderLayout). */
    public Component add(String name, Component c) {
        add(c, -1);
        LayoutManager mgr = layoutMgr;
        if (mgr != null) mgr.addLayoutComponent(name, c);
        return c;
    }

    private int indexOf(Component c) {
        for (int i = 0; i < count; i++)
            if (children[i] == c) return i;
        return -1;
    }

    public void remove(Component c) {
        int i = indexOf(c);
        if (i < 0) return;
        if (peer != null) c.removeNotify();
        LayoutManager mgr = layoutMgr;
        if (mgr != null) mgr.removeLayoutComponent(c);
        System.arraycopy(children, i + 1, children, i, count - i - 1);
        children[--count] = null;
        c.parent = null;
        invalidate();
    }

    public void removeAll() {
        while (count > 0) remove(children[count - 1]);
    }

    /* The children get their peers after the container has its own. */
    public void addNotify() {
        super.addNotify();
        for (int i = 0; i < count; i++) children[i].addNotify();
    }

    /* The children lose theirs first. */
    public void removeNotify() {
        for (int i = 0; i < count; i++) children[i].removeNotify();
        super.removeNotify();
    }

    /* Hands the layout to the manager. */
    public void layout() {
        LayoutManager mgr = layoutMgr;
        if (mgr != null) mgr.layoutContainer(this);
    }

    /* Once the peers are there: lays the children out when something
     * changed since the last time, then validates each of them. */
    public void validate() {
        if (valid || peer == null) return;
        doLayout();
        valid = true;
        for (int i = 0; i < count; i++) children[i].validate();
    }

    /* The children's peers where the children say they are, after the
     * container's borders changed (a frame's menu bar came or went). */
    void placeChildPeers() {
        for (int i = 0; i < count; i++) {
            Component c = children[i];
            ComponentPeer p = c.peer;
            if (p != null) p.reshape(c.x, c.y, c.width, c.height);
        }
    }

    public Dimension preferredSize() {
        LayoutManager mgr = layoutMgr;
        return mgr != null ? mgr.preferredLayoutSize(this) : super.preferredSize();
    }

    public Dimension minimumSize() {
        LayoutManager mgr = layoutMgr;
        return mgr != null ? mgr.minimumLayoutSize(this) : super.minimumSize();
    }

    /* The topmost visible child holding the point, else this container. */
    public Component locate(int px, int py) {
        if (!inside(px, py)) return null;
        for (int i = 0; i < count; i++) {
            Component c = children[i];
            if (c.visible && c.inside(px - c.x, py - c.y)) return c;
        }
        return this;
    }
}
