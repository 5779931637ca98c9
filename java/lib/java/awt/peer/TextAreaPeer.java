package java.awt.peer;

public interface TextAreaPeer extends TextComponentPeer {
    void insertText(String text, int position);

    void replaceText(String text, int start, int end);
}
