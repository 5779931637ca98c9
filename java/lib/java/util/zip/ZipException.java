package java.util.zip;

import java.io.IOException;

/** A zip or gzip stream was malformed. */
public class ZipException extends IOException {
    public ZipException() {
    }

    public ZipException(String message) {
        super(message);
    }
}
