package java.awt;

/* Checkboxes of which at most one is on: turning one on turns the one
 * that was on off. */
public class CheckboxGroup {
    Checkbox current;

    public CheckboxGroup() {}

    public Checkbox getCurrent() { return current; }

    public synchronized void setCurrent(Checkbox box) {
        if (box != null && box.group != this) return;
        Checkbox old = current;
        current = box;
        if (old != null && old != box) old.setStateInternal(false);
        if (box != null) box.setStateInternal(true);
    }

    public String toString() {
        return "java.awt.CheckboxGroup[current=".concat(String.valueOf(current)).concat("]");
    }
}
