package java.net;

/**
 * An Internet (version 4) address and, once known, its host name.  The
 * natives read the fields by position: host name, address (host byte
 * order), family.
 */
public final class InetAddress implements java.io.Serializable {
    String hostName;
    int address;
    int family;

    static InetAddressImpl impl = new InetAddressImpl();

    /** An empty address, which a receive fills. */
    InetAddress() {
        family = impl.getInetFamily();
    }

    InetAddress(String hostName, byte[] bytes) {
        this.hostName = hostName;
        this.family = impl.getInetFamily();
        this.address = (bytes[0] & 0xFF) << 24 | (bytes[1] & 0xFF) << 16 | (bytes[2] & 0xFF) << 8 | (bytes[3] & 0xFF);
    }

    /** The name, looked up from the address the first time (its dotted form when none is found). */
    public String getHostName() {
        if (hostName == null) {
            try {
                hostName = impl.getHostByAddr(address);
            } catch (UnknownHostException e) {
                hostName = getHostAddress();
            }
        }
        return hostName;
    }

    public byte[] getAddress() {
        byte[] bytes = new byte[4];
        bytes[0] = (byte) (address >>> 24);
        bytes[1] = (byte) (address >>> 16);
        bytes[2] = (byte) (address >>> 8);
        bytes[3] = (byte) address;
        return bytes;
    }

    /** The dotted form, as "127.0.0.1". */
    public String getHostAddress() {
        String text = Integer.toString(address >>> 24 & 0xFF);
        for (int shift = 16; shift >= 0; shift -= 8) {
            text = text.concat(".").concat(Integer.toString(address >>> shift & 0xFF));
        }
        return text;
    }

    public boolean isMulticastAddress() {
        return (address & 0xF0000000) == 0xE0000000;
    }

    public int hashCode() {
        return address;
    }

    public boolean equals(Object other) {
        return other instanceof InetAddress && ((InetAddress) other).address == address;
    }

    public String toString() {
        return (hostName != null ? hostName : "").concat("/").concat(getHostAddress());
    }

    /** The first address of the host ("localhost" when null). */
    public static InetAddress getByName(String host) throws UnknownHostException {
        return getAllByName(host)[0];
    }

    public static InetAddress[] getAllByName(String host) throws UnknownHostException {
        if (host == null || host.length() == 0) {
            host = "localhost";
        }
        byte[][] all = impl.lookupAllHostAddr(host);
        boolean numeric = host.charAt(0) >= '0' && host.charAt(0) <= '9';
        InetAddress[] addresses = new InetAddress[all.length];
        for (int i = 0; i < all.length; i++) {
            addresses[i] = new InetAddress(numeric ? null : host, all[i]);
        }
        return addresses;
    }

    public static InetAddress getLocalHost() throws UnknownHostException {
        String name = impl.getLocalHostName();
        return new InetAddress(name, getByName(name).getAddress());
    }

    /** The address of any local interface (0.0.0.0). */
    static InetAddress anyLocalAddress() {
        InetAddress any = new InetAddress();
        impl.makeAnyLocalAddress(any);
        any.hostName = "0.0.0.0";
        return any;
    }
}
