package java.net;

/**
 * A datagram to send or the room for one received.  The natives read the
 * fields by position: buffer, length, address, port; they never move more
 * bytes than the buffer holds, whatever the length says.
 */
public final class DatagramPacket {
    byte[] buf;
    int length;
    InetAddress address;
    int port;

    /** Room for a datagram of up to length bytes. */
    public DatagramPacket(byte[] buf, int length) {
        this.buf = buf;
        this.length = length;
    }

    /** The first length bytes of buf, to the address and port. */
    public DatagramPacket(byte[] buf, int length, InetAddress address, int port) {
        this(buf, length);
        this.address = address;
        this.port = port;
    }

    public InetAddress getAddress() {
        return address;
    }

    public int getPort() {
        return port;
    }

    public byte[] getData() {
        return buf;
    }

    public int getLength() {
        return length;
    }
}
