package pr;

/** Float, Double and Math as Java code uses them; doubles come back as their two halves. */
public class Numbers {
    public static int high(double d) {
        return (int) (Double.doubleToLongBits(d) >>> 32);
    }

    public static int low(double d) {
        return (int) Double.doubleToLongBits(d);
    }

    public static int parsedHigh(String text) {
        return high(Double.valueOf(text).doubleValue());
    }

    public static int parsedLow(String text) {
        return low(new Double(text).doubleValue());
    }

    public static int floatBits(String text) {
        return Float.floatToIntBits(Float.valueOf(text).floatValue());
    }

    /** 1 when the text is no number, else 0. */
    public static int refused(String text) {
        try {
            Double.valueOf(text);
            return 0;
        } catch (NumberFormatException e) {
            return e.getMessage().equals(text) ? 1 : 2;
        }
    }

    public static int powHigh(double a, double b) {
        return high(Math.pow(a, b));
    }

    public static int sqrtHigh(double a) {
        return high(Math.sqrt(a));
    }

    public static int maxHigh(double a, double b) {
        return high(Math.max(a, b));
    }

    public static int minHigh(double a, double b) {
        return high(Math.min(a, b));
    }

    public static int round(double a) {
        return (int) Math.round(a);
    }

    public static int roundFloat(float a) {
        return Math.round(a);
    }

    public static int intBitsBack(int bits) {
        return Float.floatToIntBits(Float.intBitsToFloat(bits));
    }

    /** Every NaN equals every other as a Double; 0.0 and -0.0 do not. */
    public static boolean boxedEquality() {
        boolean nans = new Double(Double.NaN).equals(new Double(Math.sqrt(-1)));
        boolean zeros = new Double(0.0).equals(new Double(-0.0));
        boolean floatNaNs = new Float(Float.NaN).equals(new Float(0.0f / 0.0f));
        return nans && !zeros && floatNaNs && new Double(1.5).hashCode() == new Double("1.5").hashCode();
    }
}
