package it;

/** Compiled against the first build of Morph, run against the second. */
public class MorphUser {
    static int callStatic() { return Morph.becomesInstance(); }
    static int callVirtual() { return new Morph().becomesStatic(); }
    static int callVirtualOnNull() { Morph m = null; return m.becomesStatic(); }
    static int readStatic() { return Morph.sfield; }
    static int readField() { return new Morph().ifield; }
    static int readFieldOfNull() { Morph m = null; return m.ifield; }
}
