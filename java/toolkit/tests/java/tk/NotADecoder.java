package tk;

/* Laid out as a GIF decoder, without its call-backs. */
public class NotADecoder {
    Object consumer;
    Object input = new Object();
    short prefix[] = new short[4096];
    byte suffix[] = new byte[4096];
    byte outCode[] = new byte[4097];
}
