package java.awt.peer;

public interface ListPeer extends ComponentPeer {
    int[] getSelectedIndexes();

    void addItem(String item, int index);

    void delItems(int start, int end);

    void clear();

    void select(int index);

    void deselect(int index);

    void makeVisible(int index);

    void setMultipleSelections(boolean v);
}
