package nett;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.ServerSocket;
import java.net.Socket;

/** Stream sockets over loopback: echoes, time-outs, refusals, options. */
public final class Streams {
    private Streams() {
    }

    /** Sends size bytes in pieces of chunk to the echo server at the port and compares what comes back. */
    private static String echo(int port, int size, int chunk) throws IOException {
        Socket s = new Socket("127.0.0.1", port);
        OutputStream out = s.getOutputStream();
        InputStream in = s.getInputStream();
        byte[] sent = Check.pattern(size);
        byte[] back = new byte[size];
        int got = 0;
        for (int off = 0; off < size; off += chunk) {
            int n = Math.min(chunk, size - off);
            out.write(sent, off, n);
            while (got < off + n) {
                int r = in.read(back, got, size - got);
                if (r < 0) {
                    return "ended at ".concat(Check.num(got));
                }
                got += r;
            }
        }
        s.close();
        for (int i = 0; i < size; i++) {
            if (back[i] != sent[i]) {
                return "differs at ".concat(Check.num(i));
            }
        }
        return Check.num(got);
    }

    public static String largeEcho(int port) throws IOException {
        return echo(port, 100000, 40000);
    }

    /** A server and client in one thread: accept, both directions, the ports, the end of the stream. */
    public static String acceptedPair() throws IOException {
        ServerSocket server = new ServerSocket(0);
        int port = server.getLocalPort();
        Socket client = new Socket("127.0.0.1", port);
        Socket peer = server.accept();
        client.getOutputStream().write(Check.bytes("ping"));
        byte[] b = new byte[16];
        int n = peer.getInputStream().read(b);
        String text = Check.text(b, n);
        peer.getOutputStream().write(Check.bytes("pong!"));
        int available = client.getInputStream().available();
        n = client.getInputStream().read(b, 0, 16);
        text = Check.join(text, Check.join(Check.num(available), Check.text(b, n)));
        boolean ports = peer.getPort() == client.getLocalPort() && client.getPort() == port
                && peer.getLocalPort() == port && peer.getInetAddress().getHostAddress().equals("127.0.0.1");
        peer.close();
        int end = client.getInputStream().read();
        int again = client.getInputStream().read(b, 0, 4);
        client.close();
        server.close();
        return Check.join(text, Check.join(String.valueOf(ports), Check.num(end).concat(" ").concat(Check.num(again))));
    }

    public static String readTimeout() throws IOException {
        ServerSocket server = new ServerSocket(0);
        Socket client = new Socket("127.0.0.1", server.getLocalPort());
        Socket peer = server.accept();
        client.setSoTimeout(100);
        String text;
        try {
            client.getInputStream().read(new byte[4], 0, 4);
            text = "read";
        } catch (java.io.InterruptedIOException e) {
            text = Check.thrown(e);
        }
        peer.getOutputStream().write(7);
        text = Check.join(text, Check.num(client.getInputStream().read()));
        peer.close();
        client.close();
        server.close();
        return text;
    }

    public static String acceptTimeout() throws IOException {
        ServerSocket server = new ServerSocket(0, 1, java.net.InetAddress.getByName("127.0.0.1"));
        server.setSoTimeout(100);
        try {
            server.accept();
            return "accepted";
        } catch (java.io.InterruptedIOException e) {
            return Check.thrown(e);
        } finally {
            server.close();
        }
    }

    public static String refused() throws IOException {
        ServerSocket probe = new ServerSocket(0);
        int port = probe.getLocalPort();
        probe.close();
        try {
            new Socket("127.0.0.1", port);
            return "connected";
        } catch (java.net.ConnectException e) {
            return Check.thrown(e);
        }
    }

    /** Ports beyond 16 bits are refused before any socket call. */
    public static String portsOutOfRange() throws IOException {
        String text = "";
        int[] ports = {65536, -1, 70000};
        for (int i = 0; i < ports.length; i++) {
            try {
                new Socket("127.0.0.1", ports[i]);
                text = text.concat("connected ");
            } catch (IllegalArgumentException e) {
                text = text.concat(e.getMessage()).concat(", ");
            }
        }
        try {
            new ServerSocket(65536);
        } catch (IllegalArgumentException e) {
            text = text.concat(e.getMessage()).concat(", ");
        }
        java.net.DatagramSocket d = new java.net.DatagramSocket();
        try {
            d.send(new java.net.DatagramPacket(new byte[1], 1, java.net.InetAddress.getByName("127.0.0.1"), 65536 + 7));
        } catch (IllegalArgumentException e) {
            text = text.concat(e.getMessage());
        } finally {
            d.close();
        }
        return text;
    }

    public static String portInUse() throws IOException {
        ServerSocket first = new ServerSocket(0);
        try {
            new ServerSocket(first.getLocalPort());
            return "bound twice";
        } catch (java.net.SocketException e) {
            return e.getClass().getName();
        } finally {
            first.close();
        }
    }

    public static String options() throws IOException {
        ServerSocket server = new ServerSocket(0);
        Socket client = new Socket("127.0.0.1", server.getLocalPort());
        String text = String.valueOf(client.getTcpNoDelay());
        client.setTcpNoDelay(true);
        text = Check.join(text, String.valueOf(client.getTcpNoDelay()));
        text = Check.join(text, Check.num(client.getSoLinger()));
        client.setSoLinger(true, 5);
        text = Check.join(text, Check.num(client.getSoLinger()));
        client.setSoLinger(false, 0);
        text = Check.join(text, Check.num(client.getSoLinger()));
        client.close();
        try {
            client.getTcpNoDelay();
            text = Check.join(text, "option after close");
        } catch (java.net.SocketException e) {
            text = Check.join(text, e.getClass().getName());
        }
        server.close();
        return text;
    }

    public static String badRanges() throws IOException {
        ServerSocket server = new ServerSocket(0);
        Socket client = new Socket("127.0.0.1", server.getLocalPort());
        InputStream in = client.getInputStream();
        OutputStream out = client.getOutputStream();
        String text = "";
        int[][] ranges = {{-1, 2}, {0, -1}, {3, 2}, {0, 5}};
        for (int i = 0; i < ranges.length; i++) {
            try {
                text = text.concat(Check.num(in.read(new byte[4], ranges[i][0], ranges[i][1]))).concat(" ");
            } catch (ArrayIndexOutOfBoundsException e) {
                text = text.concat("in ");
            }
            try {
                out.write(new byte[4], ranges[i][0], ranges[i][1]);
                text = text.concat("wrote ");
            } catch (ArrayIndexOutOfBoundsException e) {
                text = text.concat("out ");
            }
        }
        try {
            in.read(null, 0, 1);
        } catch (NullPointerException e) {
            text = text.concat(Check.thrown(e));
        }
        client.close();
        server.close();
        return text;
    }

    public static String afterClose() throws IOException {
        ServerSocket server = new ServerSocket(0);
        Socket client = new Socket("127.0.0.1", server.getLocalPort());
        OutputStream out = client.getOutputStream();
        client.close();
        try {
            out.write(1);
            return "wrote";
        } catch (IOException e) {
            return Check.thrown(e);
        } finally {
            server.close();
        }
    }
}
