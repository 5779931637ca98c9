package basis.awt.windows;

import java.awt.FontMetrics;
import java.awt.Dimension;
import java.awt.Choice;
import java.awt.Event;
import java.awt.peer.ChoicePeer;

/* The peer of a Choice: a drop-down COMBOBOX list whose dropped list shows
 * at most nine items. */
public class WChoicePeer extends WComponentPeer implements ChoicePeer {
    public WChoicePeer(Choice target) {
        super(target);
        for (int i = 0; i < target.countItems(); i++) addItem(target.getItem(i), i);
        if (target.getSelectedIndex() >= 0) select(target.getSelectedIndex());
    }

    protected native void create(WComponentPeer parent);

    /* Its widest item beside the drop button, as high as its field. */
    public Dimension minimumSize() {
        Choice choice = (Choice) target;
        FontMetrics fm = metrics();
        if (fm == null) return target.size();
        int widest = 0;
        for (int i = 0; i < choice.countItems(); i++) widest = Math.max(widest, fm.stringWidth(choice.getItem(i)));
        return new Dimension(widest + SCROLL_BAR + 12, fm.getHeight() + 8);
    }

    public native void addItem(String item, int index);

    public native void select(int index);

    public native void remove(int index);

    /* The user chose an item. */
    public void handleAction(long when, int data, int index) {
        Choice choice = (Choice) target;
        if (index < 0 || index >= choice.countItems()) return;
        choice.select(index);
        post(data, new Event(target, when, Event.ACTION_EVENT, 0, 0, 0, 0, choice.getItem(index)));
    }
}
