package tk;

import sun.awt.ObjectPeer;

/*
 * A component peer as the graphics natives read one: after the applet
 * peer, four words, the target component (byte 20), then the address of
 * the native peer (byte 24), which the tests set.
 */
public class PeerStandIn extends ObjectPeer {
    int word4;
    int word8;
    int word12;
    int word16;
    Object target;
    int pData;
}
