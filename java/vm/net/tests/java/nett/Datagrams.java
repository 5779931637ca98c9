package nett;

import java.io.IOException;
import java.net.DatagramPacket;
import java.net.DatagramSocket;
import java.net.InetAddress;
import java.net.MulticastSocket;

/** Datagram sockets over loopback, multicast refusals, and exec. */
public final class Datagrams {
    private Datagrams() {
    }

    private static InetAddress loopback() throws IOException {
        return InetAddress.getByName("127.0.0.1");
    }

    private static String received(DatagramPacket p) {
        return Check.num(p.getLength()).concat(" ").concat(Check.text(p.getData(), p.getLength()));
    }

    public static String roundTrip() throws IOException {
        DatagramSocket a = new DatagramSocket(0, loopback());
        DatagramSocket b = new DatagramSocket();
        a.send(new DatagramPacket(Check.bytes("hello, datagram"), 15, loopback(), b.getLocalPort()));
        DatagramPacket p = new DatagramPacket(new byte[64], 64);
        b.receive(p);
        String text = Check.join(received(p), String.valueOf(p.getPort() == a.getLocalPort()));
        text = Check.join(text, p.getAddress().getHostAddress());
        // An answer to the sender, from the packet as received.
        b.send(new DatagramPacket(Check.bytes("back"), 4, p.getAddress(), p.getPort()));
        DatagramPacket q = new DatagramPacket(new byte[8], 8);
        a.receive(q);
        a.close();
        b.close();
        return Check.join(text, received(q));
    }

    /** Length fields beyond the buffer: the send and the receive keep to the buffer. */
    public static String lengthBeyondBuffer() throws IOException {
        DatagramSocket a = new DatagramSocket();
        DatagramSocket b = new DatagramSocket(0, loopback());
        DatagramPacket out = new DatagramPacket(Check.bytes("abcd"), 100, loopback(), b.getLocalPort());
        a.send(out);
        String text = Check.num(out.getLength());
        byte[] small = new byte[3];
        DatagramPacket in = new DatagramPacket(small, 50);
        b.receive(in);
        text = Check.join(text, received(in));
        a.send(new DatagramPacket(Check.pattern(2000), 2000, loopback(), b.getLocalPort()));
        DatagramPacket whole = new DatagramPacket(new byte[4000], 4000);
        b.receive(whole);
        byte[] expected = Check.pattern(2000);
        boolean same = true;
        for (int i = 0; i < 2000; i++) {
            same &= whole.getData()[i] == expected[i];
        }
        a.close();
        b.close();
        return Check.join(text, Check.num(whole.getLength()).concat(" ").concat(String.valueOf(same)));
    }

    public static String receiveTimeout() throws IOException {
        DatagramSocket a = new DatagramSocket(0, loopback());
        a.setSoTimeout(100);
        try {
            a.receive(new DatagramPacket(new byte[4], 4));
            return "received";
        } catch (java.io.InterruptedIOException e) {
            return Check.thrown(e);
        } finally {
            a.close();
        }
    }

    public static String nullAddress() throws IOException {
        DatagramSocket a = new DatagramSocket();
        try {
            a.send(new DatagramPacket(new byte[1], 1));
            return "sent";
        } catch (NullPointerException e) {
            return Check.thrown(e);
        } finally {
            a.close();
        }
    }

    public static String joinNotMulticast() throws IOException {
        MulticastSocket m = new MulticastSocket();
        try {
            m.joinGroup(InetAddress.getByName("10.0.0.1"));
            return "joined";
        } catch (java.net.SocketException e) {
            return Check.thrown(e);
        } finally {
            m.close();
        }
    }

    /** A class D address passes the check and reaches the host's option call. */
    public static String joinMulticast() throws IOException {
        MulticastSocket m = new MulticastSocket();
        try {
            m.joinGroup(InetAddress.getByName("224.0.0.1"));
            return "joined";
        } catch (java.net.SocketException e) {
            return "Not a multicast address".equals(e.getMessage()) ? "refused as not multicast" : "reached the host";
        } finally {
            m.close();
        }
    }

    public static String localAddresses() throws IOException {
        DatagramSocket bound = new DatagramSocket(0, loopback());
        DatagramSocket any = new DatagramSocket();
        String text = Check.join(bound.getLocalAddress().getHostAddress(), any.getLocalAddress().getHostAddress());
        text = Check.join(text, String.valueOf(bound.getLocalPort() > 0 && bound.getLocalPort() != any.getLocalPort()));
        bound.close();
        any.close();
        return text;
    }

    public static String exec() {
        String text;
        try {
            Runtime.getRuntime().exec("/usr/bin/touch cvnet-exec-ran");
            text = "ran";
        } catch (SecurityException e) {
            text = Check.thrown(e);
        } catch (IOException e) {
            text = Check.thrown(e);
        }
        try {
            Runtime.getRuntime().exec((String[]) null);
            return Check.join(text, "ran null");
        } catch (NullPointerException e) {
            return Check.join(text, Check.thrown(e));
        } catch (IOException e) {
            return Check.join(text, Check.thrown(e));
        }
    }
}
