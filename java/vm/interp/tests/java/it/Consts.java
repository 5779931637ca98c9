package it;

/** A final static that only this class may store. */
public class Consts {
    public static final Object lock = new Object();
}
