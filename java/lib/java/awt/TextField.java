package java.awt;

import java.awt.peer.TextFieldPeer;

/*
 * One line of editable text.  Enter is its action: it posts an
 * ACTION_EVENT whose argument is the text, and never reaches the text.
 * An echo character other than 0 is shown in place of every character.
 */
public class TextField extends TextComponent {
    char echoChar;
    int columns;

    public TextField() {
        this("", 0);
    }

    public TextField(int columns) {
        this("", columns);
    }

    public TextField(String text) {
        this(text, 0);
    }

    public TextField(String text, int columns) {
        super(text);
        this.columns = columns;
    }

    public void addNotify() {
        if (peer == null) {
            TextFieldPeer p = getToolkit().createTextField(this);
            attachTextPeer(p);
            if (p != null && echoChar != 0) p.setEchoCharacter(echoChar);
        }
        super.addNotify();
    }

    public char getEchoChar() { return echoChar; }

    public boolean echoCharIsSet() { return echoChar != 0; }

    public int getColumns() { return columns; }

    public synchronized void setEchoCharacter(char c) {
        echoChar = c;
        TextFieldPeer p = (TextFieldPeer) peer;
        if (p != null) p.setEchoCharacter(c);
    }
}
