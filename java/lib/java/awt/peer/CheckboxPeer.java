package java.awt.peer;

import java.awt.CheckboxGroup;

public interface CheckboxPeer extends ComponentPeer {
    void setState(boolean state);

    void setCheckboxGroup(CheckboxGroup group);

    void setLabel(String label);
}
