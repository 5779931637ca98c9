package java.awt.peer;

public interface TextFieldPeer extends TextComponentPeer {
    void setEchoCharacter(char c);
}
