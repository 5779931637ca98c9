package java.awt;

import java.awt.peer.MenuComponentPeer;

/*
 * A menu bar, a menu or a menu item.  It gets its toolkit half (its peer)
 * when its container has one (addNotify) and loses it with removeNotify;
 * the peer is made by the toolkit, the component only keeps it.  Events
 * the component does not take go to its container.
 */
public abstract class MenuComponent {
    MenuComponentPeer peer;
    MenuContainer parent;
    Font font;

    public MenuContainer getParent() { return parent; }

    public MenuComponentPeer getPeer() { return peer; }

    /* The font set here, else the container's. */
    public Font getFont() {
        return font != null || parent == null ? font : parent.getFont();
    }

    public void setFont(Font f) { font = f; }

    public void removeNotify() {
        MenuComponentPeer p = peer;
        if (p != null) {
            peer = null;
            p.dispose();
        }
    }

    public boolean postEvent(Event evt) {
        return parent != null && parent.postEvent(evt);
    }

    protected String paramString() { return ""; }

    public String toString() {
        String params = paramString();
        String name = getClass().getName();
        return params.length() == 0 ? name : name.concat("[").concat(params).concat("]");
    }
}
