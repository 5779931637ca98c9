package basis.awt.image;

import java.io.IOException;

/* Image data that its decoder cannot read: the message is the decoder's
 * own text for what was wrong. */
public class ImageFormatException extends IOException {
    public ImageFormatException() {
        super();
    }

    public ImageFormatException(String message) {
        super(message);
    }
}
