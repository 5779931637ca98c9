package tk;

import corvane.applet.AppletPeer;
import basis.awt.ObjectPeer;

/* Makes peers of an applet, and runs what the applet's side holds. */
public class Applet {
    public static AppletPeer make() {
        AppletPeer applet = new AppletPeer();
        Keep.keep(applet);
        return applet;
    }

    public static RecordingPeer peerOf(AppletPeer applet, String tag) {
        RecordingPeer peer = new RecordingPeer(tag);
        peer.appletPeer = applet;
        Keep.keep(peer);
        return peer;
    }

    public static void drop(AppletPeer applet, ObjectPeer peer) {
        applet.removeEventsFor(peer);
    }
}
