package nett;

import java.net.InetAddress;
import java.net.UnknownHostException;

/** Host names and dotted addresses through InetAddress. */
public final class Hosts {
    private Hosts() {
    }

    private static String lookup(String host) {
        try {
            InetAddress[] all = InetAddress.getAllByName(host);
            String text = Check.num(all.length);
            for (int i = 0; i < all.length; i++) {
                byte[] b = all[i].getAddress();
                text = Check.join(text, Check.num(b[0] & 0xFF).concat(".").concat(Check.num(b[1] & 0xFF)).concat(".")
                        .concat(Check.num(b[2] & 0xFF)).concat(".").concat(Check.num(b[3] & 0xFF)));
            }
            return text;
        } catch (UnknownHostException e) {
            return Check.thrown(e);
        }
    }

    public static String dotted() {
        return lookup("127.0.0.1");
    }

    public static String badDotted() {
        return lookup("300.1.2.3");
    }

    public static String localhost() {
        InetAddress[] all;
        try {
            all = InetAddress.getAllByName("localhost");
        } catch (UnknownHostException e) {
            return Check.thrown(e);
        }
        return Check.join(all[0].getHostName(), Check.num(all[0].getAddress()[0]));
    }

    public static String refusedOrigin() {
        return Check.join(lookup("javascript-of-unknown-origin"), lookup("javascript-of-unknown-origin.example"));
    }

    public static String unknownName() {
        return lookup("no-such-host.invalid");
    }

    /** A dotted address padded with spaces, which the lookup reads up to the first space. */
    public static String padded64() {
        return lookup(Check.spaces("127.0.0.1", 64));
    }

    /** One character more than the lookup's buffer: the cut name would resolve. */
    public static String padded65() {
        String name = Check.spaces("127.0.0.1", 64).concat("x");
        String text = lookup(name);
        return text.equals(Check.thrown(new UnknownHostException(name))) ? "refused whole" : text;
    }

    public static String addressTexts() throws UnknownHostException {
        InetAddress a = InetAddress.getByName("127.0.0.1");
        InetAddress group = InetAddress.getByName("224.0.0.1");
        return Check.join(a.getHostAddress(), Check.join(String.valueOf(a.isMulticastAddress()),
                Check.join(String.valueOf(group.isMulticastAddress()), String.valueOf(a.equals(InetAddress.getByName("127.0.0.1"))))));
    }

    /** The name of a dotted address is looked up from the address, once. */
    public static String reverse() throws UnknownHostException {
        InetAddress a = InetAddress.getByName("127.0.0.1");
        return Check.join(a.toString(), Check.join(a.getHostName(), a.toString()));
    }

    public static String nullName() {
        try {
            InetAddress.getAllByName(null);
            return "looked up localhost";
        } catch (UnknownHostException e) {
            return Check.thrown(e);
        }
    }
}
