package iot;

/** Double.toString and Float.toString read back as the values they print. */
public final class Numbers {
    private Numbers() {
    }

    /** Texts of values of pseudo-random bits that do not read back as the value. */
    public static String roundTrips(int count) {
        long seed = 12345;
        int wrong = 0;
        String first = "";
        for (int i = 0; i < count; i++) {
            seed = seed * 6364136223846793005L + 1442695040888963407L;
            double d = Double.longBitsToDouble(seed);
            float f = Float.intBitsToFloat((int) (seed >>> 17));
            if (d == d && Double.valueOf(Double.toString(d)).doubleValue() != d) {
                wrong++;
                first = first.length() == 0 ? Double.toString(d) : first;
            }
            if (f == f && Float.valueOf(Float.toString(f)).floatValue() != f) {
                wrong++;
                first = first.length() == 0 ? Float.toString(f) : first;
            }
        }
        return Integer.toString(wrong).concat(" ").concat(first);
    }
}
