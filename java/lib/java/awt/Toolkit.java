package java.awt;

import java.awt.image.ColorModel;

/* What a window toolkit offers the rest of the library. */
public abstract class Toolkit {
    public abstract int getScreenResolution();

    public abstract ColorModel getColorModel();

    public abstract void sync();
}
