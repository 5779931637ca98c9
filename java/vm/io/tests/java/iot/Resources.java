package iot;

import java.io.IOException;
import java.io.InputStream;

/** Resources of the system class path as a program reads them. */
public final class Resources {
    private Resources() {
    }

    /** The stream's class and its bytes as text, or "null". */
    public static String read(String name) {
        try {
            InputStream in = ClassLoader.getSystemResourceAsStream(name);
            if (in == null) {
                return "null";
            }
            byte[] buffer = new byte[100000];
            int total = 0;
            for (int n; (n = in.read(buffer, total, buffer.length - total)) > 0;) {
                total += n;
            }
            in.close();
            String kind = in.getClass().getName();
            if (total > 64) {
                return Check.join(kind, Check.num(total)).concat(" bytes");
            }
            return Check.join(kind, Check.text(buffer, total));
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }
}
