package java.awt;

import java.awt.peer.ListPeer;
import java.util.Vector;

/*
 * A scrolling list of text items, with one or (in multiple-selection mode)
 * several selected.  While it has a peer the selection lives in the peer's
 * control; without one it is kept here and handed to the next peer.  A
 * user's selection posts LIST_SELECT or LIST_DESELECT (the argument the
 * item's index), a double click an ACTION_EVENT (the argument the item).
 */
public class List extends Component {
    Vector items = new Vector();
    int rows;
    boolean multipleSelections;
    int[] selected = new int[0];
    int visibleIndex = -1;

    public List() {
        this(0, false);
    }

    public List(int rows, boolean multipleSelections) {
        this.rows = rows;
        this.multipleSelections = multipleSelections;
    }

    public void addNotify() {
        if (peer == null) attachPeer(getToolkit().createList(this));
        super.addNotify();
    }

    public synchronized void removeNotify() {
        if (peer != null) selected = ((ListPeer) peer).getSelectedIndexes();
        super.removeNotify();
    }

    public int countItems() { return items.size(); }

    public String getItem(int index) { return (String) items.elementAt(index); }

    public void addItem(String item) {
        addItem(item, -1);
    }

    /* At the index, or at the end for -1 or an index past it. */
    public synchronized void addItem(String item, int index) {
        if (index < 0 || index > items.size()) index = items.size();
        items.insertElementAt(item, index);
        ListPeer p = (ListPeer) peer;
        if (p != null) p.addItem(item, index);
    }

    public synchronized void replaceItem(String newValue, int index) {
        delItem(index);
        addItem(newValue, index);
    }

    public synchronized void clear() {
        ListPeer p = (ListPeer) peer;
        if (p != null) p.clear();
        items.removeAllElements();
        selected = new int[0];
    }

    public void delItem(int position) {
        delItems(position, position);
    }

    public synchronized void delItems(int start, int end) {
        for (int i = end; i >= start; i--) items.removeElementAt(i);
        ListPeer p = (ListPeer) peer;
        if (p != null) p.delItems(start, end);
    }

    public synchronized int getSelectedIndex() {
        int[] sel = getSelectedIndexes();
        return sel.length == 1 ? sel[0] : -1;
    }

    public synchronized int[] getSelectedIndexes() {
        ListPeer p = (ListPeer) peer;
        if (p != null) selected = p.getSelectedIndexes();
        return selected;
    }

    public synchronized String getSelectedItem() {
        int index = getSelectedIndex();
        return index < 0 ? null : getItem(index);
    }

    public synchronized String[] getSelectedItems() {
        int[] sel = getSelectedIndexes();
        String[] out = new String[sel.length];
        for (int i = 0; i < sel.length; i++) out[i] = getItem(sel[i]);
        return out;
    }

    public synchronized void select(int index) {
        ListPeer p = (ListPeer) peer;
        if (p != null) {
            p.select(index);
            return;
        }
        if (isSelected(index)) return;
        if (!multipleSelections) {
            selected = new int[] {index};
            return;
        }
        int[] more = new int[selected.length + 1];
        System.arraycopy(selected, 0, more, 0, selected.length);
        more[selected.length] = index;
        selected = more;
    }

    public synchronized void deselect(int index) {
        ListPeer p = (ListPeer) peer;
        if (p != null) {
            p.deselect(index);
            return;
        }
        int kept = 0;
        int[] less = new int[selected.length];
        for (int i = 0; i < selected.length; i++)
            if (selected[i] != index) less[kept++] = selected[i];
        selected = new int[kept];
        System.arraycopy(less, 0, selected, 0, kept);
    }

    public synchronized boolean isSelected(int index) {
        int[] sel = getSelectedIndexes();
        for (int i = 0; i < sel.length; i++)
            if (sel[i] == index) return true;
        return false;
    }

    public int getRows() { return rows; }

    public boolean allowsMultipleSelections() { return multipleSelections; }

    public synchronized void setMultipleSelections(boolean v) {
        multipleSelections = v;
        ListPeer p = (ListPeer) peer;
        if (p != null) p.setMultipleSelections(v);
    }

    public int getVisibleIndex() { return visibleIndex; }

    public synchronized void makeVisible(int index) {
        visibleIndex = index;
        ListPeer p = (ListPeer) peer;
        if (p != null) p.makeVisible(index);
    }
}
