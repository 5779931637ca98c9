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

    // Searches for a text from a position, in a string of its own and in one
    // that shares a bigger string's characters (a substring starts past 0).
    static final String[] kTexts = { "cab", "", "abcabcabc", "x", "aaab" };
    static int search(int text, int from) { return "abcabcab".indexOf(kTexts[text], from); }
    static int searchShared(int text, int from) { return "zzabcabcabzz".substring(2, 10).indexOf(kTexts[text], from); }
    static int searchRun(int from) { return "aaaaab".indexOf(kTexts[4], from); }

    // A copy of part of an array: its text and its independence of the array.
    static int copied(int from, int length) {
        char[] c = { 'a', 'b', 'c', 'd', 'e' };
        String s = new String(c, from, length);
        c[from] = 'z';
        return s.length() * 1000 + (s.length() > 0 ? s.charAt(0) : 0) + s.hashCode() % 997;
    }
}

class StringsToo {
    static String shared() { return "shared text"; }
}
