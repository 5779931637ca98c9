package basis.awt.windows;

import java.awt.Checkbox;
import java.awt.CheckboxGroup;
import java.awt.Event;
import java.awt.peer.CheckboxPeer;

/* The peer of a Checkbox: a BUTTON check box, or a radio button when the
 * checkbox was in a group as the peer was made.  A click reports the
 * state it asks for; the checkbox takes it and the action is posted. */
public class WCheckboxPeer extends WComponentPeer implements CheckboxPeer {
    public WCheckboxPeer(Checkbox target) {
        super(target);
        setLabel(target.getLabel());
        setState(target.getState());
    }

    protected native void create(WComponentPeer parent);

    public native void setLabel(String label);

    public native void setState(boolean state);

    public native void setCheckboxGroup(CheckboxGroup group);

    public void handleAction(long when, int data, boolean state) {
        Checkbox box = (Checkbox) target;
        box.setState(state);
        post(data, new Event(target, when, Event.ACTION_EVENT, 0, 0, 0, 0, new Boolean(state)));
    }
}
