package basis.awt.windows;

import java.awt.FontMetrics;
import java.awt.Dimension;
import java.awt.Event;
import java.awt.List;
import java.awt.peer.ListPeer;

/* The peer of a List: a LISTBOX control, recreated when the selection mode
 * changes (the first selected item stays selected). */
public class WListPeer extends WComponentPeer implements ListPeer {
    public WListPeer(List target) {
        super(target);
        setMultipleSelections(target.allowsMultipleSelections());
        for (int i = 0; i < target.countItems(); i++) addItem(target.getItem(i), i);
        int[] sel = target.getSelectedIndexes();
        for (int i = 0; i < sel.length; i++) select(sel[i]);
        if (target.getVisibleIndex() >= 0) makeVisible(target.getVisibleIndex());
    }

    protected native void create(WComponentPeer parent);

    /* Its visible rows (4 when unset) of its widest item, inside the
     * border and beside the vertical scroll bar. */
    public Dimension minimumSize() {
        List list = (List) target;
        FontMetrics fm = metrics();
        if (fm == null) return target.size();
        int widest = 0;
        for (int i = 0; i < list.countItems(); i++) widest = Math.max(widest, fm.stringWidth(list.getItem(i)));
        int rows = list.getRows() > 0 ? list.getRows() : 4;
        return new Dimension(widest + SCROLL_BAR + 8, rows * fm.getHeight() + 4);
    }

    public int[] getSelectedIndexes() {
        int n = ((List) target).countItems();
        int count = 0;
        int[] all = new int[n];
        for (int i = 0; i < n; i++)
            if (isSelected(i)) all[count++] = i;
        int[] sel = new int[count];
        System.arraycopy(all, 0, sel, 0, count);
        return sel;
    }

    public void clear() {
        int n = ((List) target).countItems();
        if (n > 0) delItems(0, n - 1);
    }

    public native void setMultipleSelections(boolean v);

    public native void addItem(String item, int index);

    public native void delItems(int start, int end);

    public native void select(int index);

    public native void deselect(int index);

    public native void makeVisible(int index);

    native boolean isSelected(int index);

    public void handleListChanged(long when, int data, int index, boolean selected) {
        int id = selected ? Event.LIST_SELECT : Event.LIST_DESELECT;
        post(data, new Event(target, when, id, 0, 0, 0, 0, new Integer(index)));
    }

    /* A double click on an item. */
    public void handleAction(long when, int data, int index) {
        List list = (List) target;
        Object item = index >= 0 && index < list.countItems() ? list.getItem(index) : null;
        post(data, new Event(target, when, Event.ACTION_EVENT, 0, 0, 0, 0, item));
    }
}
