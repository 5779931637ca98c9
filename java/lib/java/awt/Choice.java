package java.awt;

import java.awt.peer.ChoicePeer;
import java.util.Vector;

/*
 * A drop-down list of text items showing the one selected.  The first item
 * added is selected; a user's choice posts an ACTION_EVENT whose argument
 * is the item.
 */
public class Choice extends Component {
    Vector items = new Vector();
    int selectedIndex = -1;

    public Choice() {}

    public void addNotify() {
        if (peer == null) attachPeer(getToolkit().createChoice(this));
        super.addNotify();
    }

    public int countItems() { return items.size(); }

    public String getItem(int index) { return (String) items.elementAt(index); }

    public synchronized void addItem(String item) {
        if (item == null) throw new NullPointerException();
        items.addElement(item);
        ChoicePeer p = (ChoicePeer) peer;
        if (p != null) p.addItem(item, items.size() - 1);
        if (selectedIndex < 0) select(0);
    }

    /* Takes the item out; a selection at or after it moves with it. */
    public synchronized void remove(int index) {
        items.removeElementAt(index);
        ChoicePeer p = (ChoicePeer) peer;
        if (p != null) p.remove(index);
        if (selectedIndex > index) selectedIndex--;
        else if (selectedIndex == index) selectedIndex = items.size() > 0 ? 0 : -1;
        if (selectedIndex >= 0 && p != null) p.select(selectedIndex);
    }

    public String getSelectedItem() {
        return selectedIndex < 0 ? null : getItem(selectedIndex);
    }

    public int getSelectedIndex() { return selectedIndex; }

    public synchronized void select(int index) {
        if (index < 0 || index >= items.size()) throw new IllegalArgumentException("illegal Choice item position");
        selectedIndex = index;
        ChoicePeer p = (ChoicePeer) peer;
        if (p != null) p.select(index);
    }

    public void select(String item) {
        int index = items.indexOf(item);
        if (index >= 0) select(index);
    }
}
