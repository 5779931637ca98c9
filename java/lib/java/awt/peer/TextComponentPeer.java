package java.awt.peer;

public interface TextComponentPeer extends ComponentPeer {
    void setEditable(boolean editable);

    String getText();

    void setText(String text);

    int getSelectionStart();

    int getSelectionEnd();

    void select(int selStart, int selEnd);
}
