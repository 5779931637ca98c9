package java.awt;

import java.awt.peer.ComponentPeer;
import java.awt.peer.ContainerPeer;

/*
 * A component that holds others, in the order they were added (the first
 * on top).  Adding to a container that has its peer gives the new child
 * its own; removing takes it away again.
 */
public abstract class Container extends Component {
    private Component[] children = new Component[4];
    private int count;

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

    public Component add(Component c) {
        if (c.parent != null) c.parent.remove(c);
        if (count == children.length) {
            Component[] more = new Component[2 * count];
            System.arraycopy(children, 0, more, 0, count);
            children = more;
        }
        children[count++] = c;
        c.parent = this;
        if (peer != null) c.addNotify();
        invalidate();
        return c;
    }

    public void remove(Component c) {
        for (int i = 0; i < count; i++) {
            if (children[i] != c) continue;
            if (peer != null) c.removeNotify();
            System.arraycopy(children, i + 1, children, i, count - i - 1);
            children[--count] = null;
            c.parent = null;
            invalidate();
            return;
        }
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

    public void validate() {
        for (int i = 0; i < count; i++) children[i].validate();
        super.validate();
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
