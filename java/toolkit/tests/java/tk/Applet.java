package tk;

import corvane.applet.AppletPeer;
import sun.awt.ObjectPeer;

/* Makes peers of an applet, and runs what the applet's side holds. */
public class Applet {
    public static AppletPeer make() {
        return new AppletPeer();
    }

    public static RecordingPeer peerOf(AppletPeer applet, String tag) {
        RecordingPeer peer = new RecordingPeer(tag);
        peer.appletPeer = applet;
        return peer;
    }

    public static void drop(AppletPeer applet, ObjectPeer peer) {
        applet.removeEventsFor(peer);
    }
}
