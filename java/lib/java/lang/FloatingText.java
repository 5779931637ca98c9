package java.lang;

/**
 * The decimal texts of doubles and floats as Double.toString and
 * Float.toString give them: the fewest significant digits that read back
 * as the same value (the nearest of them when several do), but never fewer
 * than the layout shows (one after the point); written plainly when 10^-3
 * <= |value| < 10^7 ("100.0", "0.001") and in computerized scientific
 * notation elsewhere ("1.0E7", "4.9E-324").  A double's digits come whole
 * from the runtime's exact conversion; a float's are the shortest of its
 * correctly rounded prefixes (or a neighbour of one) that reads back as
 * the float.
 */
final class FloatingText {
    private FloatingText() {
    }

    static String of(double value, boolean single) {
        if (value != value) {
            return "NaN";
        }
        if (value == Double.POSITIVE_INFINITY) {
            return "Infinity";
        }
        if (value == Double.NEGATIVE_INFINITY) {
            return "-Infinity";
        }
        if (value == 0) {
            return 1 / value < 0 ? "-0.0" : "0.0";
        }
        String sign = value < 0 ? "-" : "";
        double a = value < 0 ? -value : value;
        String decimal = single ? shortestFloat(a) : shortestDouble(a);
        return sign.concat(layout(digitsOf(decimal), exponentOf(decimal)));
    }

    /** The runtime's shortest digits, or as many as the layout shows when that is more. */
    private static String shortestDouble(double a) {
        String shortest = Double.decimal0(a, 0);
        int least = leastDigits(shortest);
        if (Long.toString(digitsOf(shortest)).length() >= least) {
            return shortest;
        }
        String shown = Double.decimal0(a, least);
        return readsAs(digitsOf(shown), exponentOf(shown), a, false) ? shown : shortest;
    }

    /**
     * A float needs at most nine digits.  Its interval is lopsided at a
     * power of two, so where the nearest prefix does not read back, a
     * neighbour of it may.
     */
    private static String shortestFloat(double a) {
        for (int count = leastDigits(Double.decimal0(a, 17)); count < 9; count++) {
            String nearest = Double.decimal0(a, count);
            long digits = digitsOf(nearest);
            int exponent = exponentOf(nearest);
            for (; Long.toString(digits).length() < count; digits *= 10) {
                exponent--;
            }
            long[] candidates = {digits, digits - 1, digits + 1};
            for (int i = 0; i < candidates.length; i++) {
                if (candidates[i] > 0 && readsAs(candidates[i], exponent, a, true)) {
                    return Long.toString(candidates[i]).concat("E").concat(Integer.toString(exponent));
                }
            }
        }
        return Double.decimal0(a, 9);
    }

    /** The digits the layout shows at least: two in scientific notation, one after the point in plain. */
    private static int leastDigits(String decimal) {
        int leading = Long.toString(digitsOf(decimal)).length() - 1 + exponentOf(decimal);
        if (leading < -3 || leading >= 7) {
            return 2;
        }
        return leading >= 0 ? leading + 2 : 1;
    }

    private static long digitsOf(String decimal) {
        return Long.parseLong(decimal.substring(0, decimal.indexOf('E')));
    }

    private static int exponentOf(String decimal) {
        return Integer.parseInt(decimal.substring(decimal.indexOf('E') + 1));
    }

    private static boolean readsAs(long digits, int exponent, double a, boolean single) {
        double back = Double.valueOf0(Long.toString(digits).concat("E").concat(Integer.toString(exponent)));
        return single ? (float) back == (float) a : back == a;
    }

    /** digits * 10^exponent, trailing zeros of the digits dropped. */
    private static String layout(long digits, int exponent) {
        while (digits % 10 == 0) {
            digits /= 10;
            exponent++;
        }
        String s = Long.toString(digits);
        int n = s.length();
        int leading = n - 1 + exponent;  // the power of ten of the first digit
        if (leading < -3 || leading >= 7) {
            String fraction = n > 1 ? s.substring(1) : "0";
            return s.substring(0, 1).concat(".").concat(fraction).concat("E").concat(Integer.toString(leading));
        }
        if (exponent >= 0) {
            return s.concat(zeros(exponent)).concat(".0");
        }
        int point = n + exponent;
        if (point > 0) {
            return s.substring(0, point).concat(".").concat(s.substring(point));
        }
        return "0.".concat(zeros(-point)).concat(s);
    }

    private static String zeros(int n) {
        char[] z = new char[n];
        for (int i = 0; i < n; i++) {
            z[i] = '0';
        }
        return new String(z);
    }
}
