package cn;

/** A public final class, as ecj writes it (with ACC_SUPER). */
public final class Sealed {
}
