package it;

/** Both switches, their operands at each of the four paddings. */
public class Switches {
    /** tableswitch at code offset 1 (two pad bytes). */
    static int table1(int k) {
        switch (k) {
            case 5: return 50;
            case 6: return 60;
            case 7: return 70;
            default: return -1;
        }
    }

    /** Offset 2 (one pad byte). */
    static int table2(int k) {
        switch (-k) {
            case -7: return 70;
            case -6: return 60;
            case -5: return 50;
            default: return -1;
        }
    }

    /** Offset 3 (none). */
    static int table3(int k) {
        switch (k ^ 1) {
            case 4: return 50;
            case 7: return 60;
            case 6: return 70;
            default: return -1;
        }
    }

    /** Offset 4 (three pad bytes). */
    static int table4(int k) {
        switch (k - 100) {
            case -95: return 50;
            case -94: return 60;
            case -93: return 70;
            default: return -1;
        }
    }

    /** A table whose range covers the extremes of int. */
    static int extremes(int k) {
        switch (k) {
            case 0x80000000: return 1;
            case 0x7FFFFFFF: return 2;
            case 0: return 3;
            case -1: return 4;
            case 1000000: return 5;
            default: return -1;
        }
    }

    static int lookup1(int k) {
        switch (k) {
            case -1000: return 1;
            case 7: return 2;
            case 123456: return 3;
            default: return -1;
        }
    }

    static int lookup2(int k) {
        switch (-k) {
            case 1000: return 1;
            case -7: return 2;
            case -123456: return 3;
            default: return -1;
        }
    }

    static int lookup3(int k) {
        switch (-(-k)) {
            case -1000: return 1;
            case 7: return 2;
            case 123456: return 3;
            default: return -1;
        }
    }

    static int lookup4(int k) {
        switch (k - 100) {
            case -1100: return 1;
            case -93: return 2;
            case 123356: return 3;
            default: return -1;
        }
    }

    /** A loop back over a switch: the backward branch passes the safe point. */
    static int loop(int n) {
        int sum = 0;
        for (int i = 0; i < n; i++) {
            switch (i % 3) {
                case 0: sum += 1; break;
                case 1: sum += 10; break;
                default: sum += 100; break;
            }
        }
        return sum;
    }
}
