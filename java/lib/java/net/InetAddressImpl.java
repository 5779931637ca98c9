package java.net;

/** The host lookups InetAddress makes, over the system's WinSock. */
class InetAddressImpl {
    native String getLocalHostName() throws UnknownHostException;

    native void makeAnyLocalAddress(InetAddress address);

    native int getInetFamily();

    /** Each address of the host, four bytes in network order each. */
    native byte[][] lookupAllHostAddr(String host) throws UnknownHostException;

    native String getHostByAddr(int address) throws UnknownHostException;
}
