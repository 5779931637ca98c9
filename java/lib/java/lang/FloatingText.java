package java.lang;

/**
 * The decimal texts of doubles and floats as Double.toString and
 * Float.toString give them: the fewest significant digits (at most 17, 9
 * for a float) that read back as the same value, but never fewer than the
 * layout shows (one after the point), each candidate checked by the
 * correctly rounded reader; written plainly when 10^-3 <= |value| < 10^7
 * ("100.0", "0.001") and in computerized scientific notation elsewhere
 * ("1.0E7", "4.9E-324").
 */
final class FloatingText {
    private static final double LOG10 = Math.log(10);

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
        int e = (int) Math.floor(Math.log(a) / LOG10);
        if (scaled(a, -e) >= 10) {
            e++;
        } else if (scaled(a, -e) < 1) {
            e--;
        }
        // Seventeen digits that read back as the value, then the fewest of
        // their roundings that still do; the layout shows at least one
        // digit after the point, so that many digits at least.
        int exponent = e - 16;
        long full = nearestReadingBack(Math.round(scaled(a, -exponent)), exponent, a, single);
        boolean scientific = e < -3 || e >= 7;
        int least = scientific ? 2 : e >= 0 ? e + 2 : 1;
        long unit = 1;
        for (int p = 17; p > least; p--) {
            unit *= 10;
        }
        for (; unit > 1; unit /= 10) {
            // The seventeen digits lie anywhere in the value's interval, so
            // its own rounding may be one off: the nearest neighbour next.
            long rounded = (full + unit / 2) / unit;
            long toward = rounded * unit < full ? rounded + 1 : rounded - 1;
            long[] candidates = {rounded, toward, 2 * rounded - toward};
            int at = exponent + digitsIn(unit) - 1;
            for (int i = 0; i < candidates.length; i++) {
                if (candidates[i] > 0 && readsAs(candidates[i], at, a, single)) {
                    return sign.concat(layout(candidates[i], at));
                }
            }
        }
        return sign.concat(layout(full, exponent));
    }

    /** The number of decimal digits of a power of ten. */
    private static int digitsIn(long power) {
        int n = 1;
        for (; power >= 10; power /= 10) {
            n++;
        }
        return n;
    }

    /** Steps the digits toward the value until they read back as it: the scaling's error may be a few units. */
    private static long nearestReadingBack(long digits, int exponent, double a, boolean single) {
        for (int step = 0; step < 1000 && !readsAs(digits, exponent, a, single); step++) {
            double back = Double.valueOf0(Long.toString(digits).concat("E").concat(Integer.toString(exponent)));
            digits += back < a ? 1 : -1;
        }
        return digits;
    }

    /** a * 10^k, in two steps where 10^k alone would overflow. */
    private static double scaled(double a, int k) {
        if (k > 300) {
            return a * 1e300 * Math.pow(10, k - 300);
        }
        if (k < -300) {
            return a / 1e300 / Math.pow(10, -k - 300);
        }
        return k >= 0 ? a * Math.pow(10, k) : a / Math.pow(10, -k);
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
