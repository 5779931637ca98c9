package java.awt;

import java.awt.peer.CheckboxPeer;

/*
 * A box that is on or off, or in a CheckboxGroup a radio button.  A click
 * posts an ACTION_EVENT whose argument is the state the click asked for
 * (a Boolean), after the checkbox took what it could of it (a radio button
 * that is on stays on); the control never changes its
 * check by itself.  The toolkit's natives read the group by position (the
 * toolkit checks the offset when it starts).
 */
public class Checkbox extends Component {
    private static int made;

    String label;
    String name;
    boolean state;
    CheckboxGroup group;

    public Checkbox() {
        this("", null, false);
    }

    public Checkbox(String label) {
        this(label, null, false);
    }

    public Checkbox(String label, CheckboxGroup group, boolean state) {
        this.label = label != null ? label : "";
        this.group = group;
        name = "checkbox".concat(Integer.toString(nextNumber()));
        this.state = state;
        if (state && group != null) group.setCurrent(this);
    }

    private static synchronized int nextNumber() {
        return made++;
    }

    public void addNotify() {
        if (peer == null) attachPeer(getToolkit().createCheckbox(this));
        super.addNotify();
    }

    public String getLabel() { return label; }

    public synchronized void setLabel(String label) {
        this.label = label != null ? label : "";
        CheckboxPeer p = (CheckboxPeer) peer;
        if (p != null) p.setLabel(this.label);
    }

    public boolean getState() { return state; }

    /* In a group the one that is on stays on until another is turned on. */
    public void setState(boolean state) {
        CheckboxGroup g = group;
        if (g == null) setStateInternal(state);
        else if (state) g.setCurrent(this);
        else if (g.getCurrent() != this) setStateInternal(false);
    }

    synchronized void setStateInternal(boolean state) {
        this.state = state;
        CheckboxPeer p = (CheckboxPeer) peer;
        if (p != null) p.setState(state);
    }

    public CheckboxGroup getCheckboxGroup() { return group; }

    public synchronized void setCheckboxGroup(CheckboxGroup g) {
        CheckboxGroup old = group;
        if (old != null && old.getCurrent() == this) old.current = null;
        group = g;
        CheckboxPeer p = (CheckboxPeer) peer;
        if (p != null) p.setCheckboxGroup(g);
        if (g != null && state) g.setCurrent(this);
    }

    public String toString() {
        return getClass().getName().concat("[").concat(name).concat(",label=").concat(label).concat(",state=")
            .concat(String.valueOf(state)).concat("]");
    }
}
