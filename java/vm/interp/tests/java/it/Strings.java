package it;

/** String constants are interned: equal text is one object everywhere. */
public class Strings {
    static String shared() { return "shared text"; }
    static int acrossClasses() { return shared() == StringsToo.shared() ? 1 : 0; }
    static int made() { char[] c = { 's', 'h', 'a', 'r', 'e', 'd', ' ', 't', 'e', 'x', 't' }; return new String(c) == shared() ? 1 : 0; }
    static int interned() {
        char[] c = { 's', 'h', 'a', 'r', 'e', 'd', ' ', 't', 'e', 'x', 't' };
        return new String(c).intern() == shared() ? 1 : 0;
    }
    static int length() { return "\u0000\u00e9\u20ac".length() * 100 + "".length(); }
}

class StringsToo {
    static String shared() { return "shared text"; }
}
