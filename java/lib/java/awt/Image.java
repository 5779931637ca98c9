package java.awt;

import java.awt.image.ImageObserver;
import java.awt.image.ImageProducer;

/* A picture whose pixels come from an image producer. */
public abstract class Image {
    public static final Object UndefinedProperty = new Object();

    public abstract int getWidth(ImageObserver observer);

    public abstract int getHeight(ImageObserver observer);

    public abstract ImageProducer getSource();

    /* A context drawing into the image: offscreen images only. */
    public abstract Graphics getGraphics();

    public abstract Object getProperty(String name, ImageObserver observer);

    public abstract void flush();
}
