package rf;

/** Fields and methods of every type for reflection to reach. */
public class Holder implements Named {
    public boolean z = true;
    public byte b = -5;
    public char c = '\uffff';
    public short s = -300;
    public int i = -7;
    public long l = 9007199254740993L;
    public float f = 16777217.0f;
    public double d = 2.5;
    public String str = "text";
    public Object any;
    public final int fixed = 3;
    public static int counter = 11;
    public static long total = -2L;
    private int hidden = 1;
    int packaged = 2;
    public int xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx = 255;

    public Holder() {
    }

    public Holder(int i, String str) {
        this.i = i;
        this.str = str;
    }

    private Holder(String str) {
        this.str = str;
    }

    public String name() {
        return "holder";
    }

    public String takeInt(int v) {
        return "int ".concat(Integer.toString(v));
    }

    public String takeLong(long v) {
        return "long ".concat(Long.toString(v));
    }

    public String takeShort(short v) {
        return "short ".concat(Integer.toString(v));
    }

    public String takeChar(char v) {
        return "char ".concat(Integer.toString(v));
    }

    public String takeDouble(double v) {
        return "double ".concat(Long.toString((long) (v * 4)));
    }

    public String takeBoolean(boolean v) {
        return v ? "boolean true" : "boolean false";
    }

    public String takeString(String v) {
        return "String ".concat(v == null ? "null" : v);
    }

    public String takeNamed(Named v) {
        return "Named ".concat(v == null ? "null" : v.name());
    }

    public int giveInt() {
        return -9;
    }

    public long giveLong() {
        return -4294967296L;
    }

    public char giveChar() {
        return 'A';
    }

    public boolean giveBoolean() {
        return true;
    }

    public double giveDouble() {
        return 0.25;
    }

    public void giveNothing() {
        counter++;
    }

    public static String twice(String a) {
        return a.concat(a);
    }

    public static long sum(int a, long b, short c) {
        return a + b + c;
    }

    private String secret() {
        return "secret";
    }
}
