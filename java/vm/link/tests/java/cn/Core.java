package cn;

/**
 * Object, Class and System as Java code sees them: each case returns its
 * result as text, or the class and message of what it threw.
 */
public class Core {
    static String thrown(Throwable t) {
        String message = t.getMessage();
        return t.getClass().getName().concat(message == null ? "" : ": ".concat(message));
    }

    static String of(boolean b) {
        return b ? "true" : "false";
    }

    static String name(Class c) {
        return c == null ? "null" : c.getName();
    }

    // Object

    public static String hashIsIdentity() {
        Object o = new Object();
        return of(o.hashCode() == System.identityHashCode(o) && System.identityHashCode(null) == 0
                  && o.hashCode() == o.hashCode() && new Object().hashCode() != o.hashCode());
    }

    public static String waitNegative() {
        Object o = new Object();
        try {
            synchronized (o) {
                o.wait(-1);
            }
            return "returned";
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    public static String waitUnowned() {
        try {
            new Object().wait(5);
            return "returned";
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    public static String notifyUnowned() {
        try {
            new Object().notifyAll();
            return "returned";
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    public static String notifyOwned() {
        Object o = new Object();
        synchronized (o) {
            o.notify();
            o.notifyAll();
        }
        return "returned";
    }

    public static String cloneBigIntArray() {
        int[] a = new int[20000];
        for (int i = 0; i < a.length; i++) a[i] = i * 7 + 1;
        int[] b = (int[]) a.clone();
        for (int i = 0; i < a.length; i++) {
            if (b[i] != i * 7 + 1) return "differs at ".concat(Integer.toString(i));
        }
        b[19999] = -5;
        b[0] = -5;
        return of(a != b && b.length == 20000 && a[19999] == 19999 * 7 + 1 && a[0] == 1);
    }

    public static String cloneStringArray() {
        String[] a = new String[] {"x", null, "z"};
        Object[] b = (Object[]) a.clone();
        return name(b.getClass()).concat(" ").concat(of(b[0] == a[0] && b[1] == null && b[2] == a[2]));
    }

    public static String cloneBigObjectArray() {
        Object[] a = new Core[9000];
        a[8999] = new Core();
        Object[] b = (Object[]) a.clone();
        return name(b.getClass()).concat(" ").concat(of(b[8999] == a[8999] && b[0] == null));
    }

    public static String cloneCloneable() {
        Point p = new Point(3, 4);
        Point q = p.copy();
        q.x = 9;
        return of(q != p && p.x == 3 && q.y == 4 && q.getClass() == Point.class);
    }

    public static String cloneNotCloneable() {
        try {
            new Core().copyMe();
            return "returned";
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    Object copyMe() throws CloneNotSupportedException {
        return clone();
    }

    public static String classOfArrays() {
        return name(new String[2][3].getClass()).concat(" ").concat(name(new int[1].getClass()))
            .concat(" ").concat(name(new long[0][].getClass())).concat(" ").concat(name(new Object[0].getClass()));
    }

    public static String classOfObjects() {
        return name("s".getClass()).concat(" ").concat(of(new Core().getClass() == Core.class));
    }

    // Class

    public static String forName(String n) {
        try {
            return name(Class.forName(n));
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    public static String forNameLong() {
        String n = "cn.";
        while (n.length() < 300) n = n.concat("Core");
        return forName(n);
    }

    public static String primitive(Class c) {
        return c == null ? "null" : c.getName().concat(" ").concat(of(c.isPrimitive()))
            .concat(" ").concat(name(c.getSuperclass())).concat(" ").concat(of(c.isInstance(new Core())))
            .concat(" ").concat(Integer.toHexString(c.getModifiers()));
    }

    public static String superclasses() {
        return name(Core.class.getSuperclass()).concat(" ").concat(name(Object.class.getSuperclass()))
            .concat(" ").concat(name(Runnable2.class.getSuperclass())).concat(" ")
            .concat(name(int[].class.getSuperclass())).concat(" ")
            .concat(name(Integer.TYPE.getSuperclass()));
    }

    public static String modifiers() {
        return Integer.toHexString(Sealed.class.getModifiers()).concat(" ")
            .concat(Integer.toHexString(Core.class.getModifiers())).concat(" ")
            .concat(Integer.toHexString(Runnable2.class.getModifiers()));
    }

    public static String kinds() {
        return of(Runnable2.class.isInterface()).concat(of(Core.class.isInterface()))
            .concat(" ").concat(of(int[].class.isArray())).concat(of(Core.class.isArray()))
            .concat(" ").concat(of(Core.class.isPrimitive()));
    }

    public static String interfaces() {
        Class[] is = Point.class.getInterfaces();
        String s = Integer.toString(is.length);
        for (int i = 0; i < is.length; i++) s = s.concat(" ").concat(name(is[i]));
        return s.concat(" ").concat(Integer.toString(Core.class.getInterfaces().length))
            .concat(" ").concat(name(is.getClass()));
    }

    public static String components() {
        return of(int[].class.getComponentType() == Integer.TYPE).concat(" ")
            .concat(name(int[].class.getComponentType())).concat(" ").concat(name(String[][].class.getComponentType()))
            .concat(" ").concat(name(Core[].class.getComponentType())).concat(" ")
            .concat(name(Core.class.getComponentType()));
    }

    public static String instances() {
        return of(Runnable2.class.isInstance(new Point(1, 2))).concat(of(Point.class.isInstance(null)))
            .concat(of(Object.class.isInstance(new int[0]))).concat(of(Core.class.isInstance("s")))
            .concat(of(Integer.TYPE.isInstance(new Core())));
    }

    // "1" when a value of `from` may be stored as `to`, else "0".
    static String a(Class to, Class from) {
        return to.isAssignableFrom(from) ? "1" : "0";
    }

    public static String assignable(int which) {
        Class o = Object.class, c = Cloneable.class, s = java.io.Serializable.class, i = Integer.TYPE;
        switch (which) {
        case 0: return a(o, Core.class).concat(a(Core.class, o)).concat(a(o, Runnable2.class))
            .concat(a(Runnable2.class, Point.class)).concat(a(Point.class, Runnable2.class))
            .concat(a(c, Point.class)).concat(a(Core.class, Core.class));
        case 1: return a(i, i).concat(a(o, i)).concat(a(i, o)).concat(a(Integer.TYPE, int[].class));
        case 2: return a(o, int[].class).concat(a(c, int[].class)).concat(a(s, String[].class))
            .concat(a(Core.class, int[].class)).concat(a(int[].class, o));
        case 3: return a(Object[].class, String[].class).concat(a(String[].class, Object[].class))
            .concat(a(Runnable2[].class, Point[].class)).concat(a(int[].class, long[].class))
            .concat(a(Object[].class, int[].class)).concat(a(int[].class, int[].class));
        case 4: return a(Object[].class, int[][].class).concat(a(Cloneable[].class, long[][].class))
            .concat(a(java.io.Serializable[].class, String[][].class)).concat(a(Object[][].class, Core[][][].class))
            .concat(a(String[].class, String[][].class)).concat(a(int[].class, int[][].class))
            .concat(a(Object[][].class, Object[].class));
        default: return "no case";
        }
    }

    public static String assignableNull() {
        try {
            return a(Object.class, null);
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    // Signers are set by the VM's own code (here through the tests'
    // call-in) and read back as a copy.
    public static String signers(Class c) {
        Object[] a = c.getSigners();
        if (a == null) return "null";
        Object[] b = c.getSigners();
        String s = name(a.getClass()).concat(" ").concat(Integer.toString(a.length)).concat(" ")
            .concat(of(a != b && a[0] == b[0] && a[1] == b[1]));
        a[0] = null;
        return s.concat(" ").concat(of(c.getSigners()[0] != null));
    }

    public static String loaders() {
        return of(Core.class.getClassLoader() == null);
    }

    public static String newInstance(String n) {
        try {
            Object o = Class.forName(n).newInstance();
            return name(o.getClass());
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    // Runtime and ObjectHeader

    public static String memory() {
        Runtime r = Runtime.getRuntime();
        long free = r.freeMemory(), total = r.totalMemory();
        return of(r == Runtime.getRuntime() && free > 0 && free <= total);
    }

    public static String load(String name) {
        try {
            Runtime.getRuntime().load(name);
            return "loaded";
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    public static String traces() {
        Runtime r = Runtime.getRuntime();
        r.traceInstructions(true);
        r.traceMethodCalls(true);
        r.traceInstructions(false);
        r.traceMethodCalls(false);
        return "returned";
    }

    public static void finalizeOnExit(boolean on) {
        Runtime.runFinalizersOnExit(on);
    }

    public static String headers() {
        Object o = new Object();
        Object p = new int[3];
        int was = corvane.misc.ObjectHeader.SetObjectHeader(o, 2);
        int pwas = corvane.misc.ObjectHeader.SetObjectHeader(p, 7);
        return Integer.toString(was).concat(Integer.toString(corvane.misc.ObjectHeader.GetObjectHeader(o)))
            .concat(Integer.toString(pwas)).concat(Integer.toString(corvane.misc.ObjectHeader.GetObjectHeader(p)))
            .concat(Integer.toString(corvane.misc.ObjectHeader.SetObjectHeader(o, 1)))
            .concat(Integer.toString(corvane.misc.ObjectHeader.GetObjectHeader(o)))
            .concat(Integer.toString(corvane.misc.ObjectHeader.GetObjectHeader(new Object())));
    }

    public static String headerOfNull(boolean set) {
        try {
            if (set) corvane.misc.ObjectHeader.SetObjectHeader(null, 1);
            else corvane.misc.ObjectHeader.GetObjectHeader(null);
            return "returned";
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    // System

    public static String time() {
        long a = System.currentTimeMillis();
        long b = System.currentTimeMillis();
        return of(a > 0 && b >= a);
    }

    static String ints(int[] a, int from, int to) {
        String s = "";
        for (int i = from; i < to; i++) s = s.concat(i == from ? "" : ",").concat(Integer.toString(a[i]));
        return s;
    }

    static int[] counting(int n) {
        int[] a = new int[n];
        for (int i = 0; i < n; i++) a[i] = i;
        return a;
    }

    public static String copy(int which) {
        try {
            return copyCase(which);
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    static String copyCase(int which) {
        int[] a = counting(10);
        switch (which) {
        case 0: System.arraycopy(a, 10, a, 0, 0); return "none";
        case 1: System.arraycopy(a, 11, a, 0, 0); return "none";
        case 2: System.arraycopy(a, 0, a, 10, 0); return "none";
        case 3: System.arraycopy(a, 0, a, 11, 0); return "none";
        case 4: System.arraycopy(a, -1, a, 0, 1); return "none";
        case 5: System.arraycopy(a, 0, a, 0, -1); return "none";
        case 6: System.arraycopy(a, 5, a, 0, 6); return "none";
        case 7: System.arraycopy(null, 0, a, 0, 1); return "none";
        case 8: System.arraycopy(a, 0, null, 0, 1); return "none";
        case 9: System.arraycopy(a, 0, new long[10], 0, 1); return "none";
        case 10: System.arraycopy(new Object(), 0, a, 0, 1); return "none";
        case 11: System.arraycopy(a, 0, new Object[10], 0, 1); return "none";
        case 12: {
            int[] b = counting(100);
            System.arraycopy(b, 0, b, 1, 99);
            return ints(b, 0, 5).concat(" ").concat(ints(b, 97, 100));
        }
        case 13: {
            int[] b = counting(100);
            System.arraycopy(b, 1, b, 0, 99);
            return ints(b, 0, 3).concat(" ").concat(ints(b, 97, 100));
        }
        case 14: {
            Object[] from = new Object[] {"s", new Object(), "t"};
            String[] to = new String[3];
            try {
                System.arraycopy(from, 0, to, 0, 3);
                return "copied";
            } catch (ArrayStoreException e) {
                return thrown(e).concat(" ").concat(to[0] == null ? "null" : to[0]).concat(" ")
                    .concat(to[1] == null ? "null" : to[1]).concat(" ").concat(to[2] == null ? "null" : to[2]);
            }
        }
        case 15: {
            String[] from = new String[] {"a", "b"};
            Object[] to = new Object[3];
            System.arraycopy(from, 0, to, 1, 2);
            return String.valueOf(to[0]).concat(String.valueOf(to[1])).concat(String.valueOf(to[2]));
        }
        case 16: {
            Object[] from = new Object[] {"a", null, "c"};
            String[] to = new String[3];
            System.arraycopy(from, 0, to, 0, 3);
            return String.valueOf(to[0]).concat(String.valueOf(to[1])).concat(String.valueOf(to[2]));
        }
        case 17: {
            char[] from = new char[] {'a', 'b', 'c', 'd'};
            char[] to = new char[4];
            System.arraycopy(from, 1, to, 0, 3);
            return new String(to, 0, 3);
        }
        default: return "no case";
        }
    }

    // A pieced copy of `n` ints within one array by `by` positions: true
    // when the result equals one overlap-safe move.
    public static String shiftWithin(int n, int from, int to, int count) {
        int[] a = counting(n);
        System.arraycopy(a, from, a, to, count);
        for (int i = 0; i < n; i++) {
            int want = i >= to && i < to + count ? i - to + from : i;
            if (a[i] != want) return "wrong at ".concat(Integer.toString(i));
        }
        return "ok";
    }

    // Copies between two pieced arrays of every primitive width.
    public static String piecedWidths() {
        byte[] b = new byte[70000];
        byte[] b2 = new byte[70000];
        b[32767] = 1; b[32768] = 2; b[69999] = 3;
        System.arraycopy(b, 32000, b2, 100, 38000);
        long[] l = new long[9000];
        long[] l2 = new long[9000];
        l[4095] = 5; l[4096] = 6; l[8999] = 7;
        System.arraycopy(l, 4000, l2, 10, 5000);
        Object[] o = new Object[20000];
        Object[] o2 = new Object[20000];
        o[8191] = "p"; o[8192] = "q";
        System.arraycopy(o, 8000, o2, 3, 12000);
        return of(b2[867] == 1 && b2[868] == 2 && b2[38099] == 3 && l2[105] == 5 && l2[106] == 6
                  && l2[5009] == 7 && o2[194] == "p" && o2[195] == "q");
    }
}

class Point implements Runnable2, Cloneable {
    int x, y;

    Point(int x, int y) {
        this.x = x;
        this.y = y;
    }

    Point copy() {
        try {
            return (Point) clone();
        } catch (CloneNotSupportedException e) {
            return null;
        }
    }

    public void run() {
    }
}

interface Runnable2 {
    void run();
}
