package iot;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.ObjectInputStream;
import java.io.ObjectOutputStream;
import java.io.ObjectStreamClass;
import java.io.Serializable;

/** Objects through our ObjectOutputStream and back: each case's result or
 * what it threw. */
public final class Serial {
    private Serial() {
    }

    static class Point implements Serializable {
        static final long serialVersionUID = 42L;
        static int counter = 3;
        int x;
        long big;
        double d;
        float f;
        short s;
        byte b;
        char c;
        boolean z;
        String name;
        transient int cache;
        int[] values;
        Point next;

        public Point() {
        }
    }

    static class Custom implements Serializable {
        int a;
        transient int doubled;
        transient String extra;

        private void writeObject(ObjectOutputStream out) throws IOException {
            out.defaultWriteObject();
            out.writeInt(a * 2);
            out.writeUTF("extra");
            out.writeObject(new int[] {a});
        }

        private void readObject(ObjectInputStream in) throws IOException, ClassNotFoundException {
            in.defaultReadObject();
            doubled = in.readInt();
            extra = in.readUTF().concat(Integer.toString(((int[]) in.readObject())[0]));
        }
    }

    /** Writes a little more than its reader takes: the rest is passed over. */
    static class Chatty implements Serializable {
        int kept;

        private void writeObject(ObjectOutputStream out) throws IOException {
            out.defaultWriteObject();
            out.writeLong(1);
            out.writeObject("dropped");
        }

        private void readObject(ObjectInputStream in) throws IOException, ClassNotFoundException {
            in.defaultReadObject();
        }
    }

    public static class Base {
        int baseMark;

        public Base() {
            baseMark = 7;
        }
    }

    static class Child extends Base implements Serializable {
        int own;

        Child() {
            own = -1;
        }
    }

    static class NoUid implements Serializable {
        int v;
    }

    static class NotFinal implements Serializable {
        static long serialVersionUID = 5L;
    }

    static class NotLong implements Serializable {
        static final int serialVersionUID = 5;
    }

    static class Plain {
    }

    abstract static class Shape implements Serializable {
    }

    static class Hidden {
        private Hidden() {
        }

        Hidden(int unused) {
        }
    }

    static class Shown extends Hidden implements Serializable {
        Shown() {
            super(0);
        }
    }

    static class PublicReader implements Serializable {
        public void readObject(ObjectInputStream in) {
        }
    }

    static class LongNames implements Serializable {
        void mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm() {
        }
    }

    static byte[] write(Object o) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        ObjectOutputStream out = new ObjectOutputStream(bytes);
        out.writeObject(o);
        out.close();
        return bytes.toByteArray();
    }

    static Object read(byte[] b) throws IOException, ClassNotFoundException {
        return new ObjectInputStream(new ByteArrayInputStream(b)).readObject();
    }

    static String hex(byte[] b, int n) {
        String digits = "0123456789abcdef";
        String s = "";
        for (int i = 0; i < n && i < b.length; i++) {
            s = s.concat(String.valueOf(digits.charAt((b[i] >> 4) & 15))).concat(String.valueOf(digits.charAt(b[i] & 15)));
        }
        return s;
    }

    public static String roundTrip() {
        try {
            Point p = new Point();
            p.x = -5;
            p.big = 1L << 40;
            p.d = 2.5;
            p.f = -0.25f;
            p.s = -300;
            p.b = -2;
            p.c = 'q';
            p.z = true;
            p.name = "pt";
            p.cache = 99;
            p.values = new int[] {1, 2, 3};
            p.next = p;
            Point q = (Point) read(write(p));
            String s = Check.join(Integer.toString(q.x), Check.num(q.big));
            s = Check.join(s, Double.toString(q.d)).concat(" ").concat(Float.toString(q.f));
            s = Check.join(s, Integer.toString(q.s)).concat(" ").concat(Integer.toString(q.b));
            s = Check.join(s, String.valueOf(q.c)).concat(q.z ? " true " : " false ").concat(q.name);
            s = Check.join(s, Integer.toString(q.cache)).concat(" ").concat(Integer.toString(q.values[2]));
            return Check.join(s, q.next == q ? "self" : "other");
        } catch (Exception e) {
            return Check.thrown(e);
        }
    }

    public static String sharedAndArrays() {
        try {
            String shared = "same";
            Object[] graph = {shared, shared, new long[] {7, -8}, new String[] {"a", null}, null};
            Object[] back = (Object[]) read(write(graph));
            long[] longs = (long[]) back[2];
            String[] strings = (String[]) back[3];
            return Check.join(back[0] == back[1] ? "shared" : "copied", Check.num(longs[0] + longs[1]))
                    .concat(" ").concat(strings[0]).concat(strings[1] == null ? " null" : " ?")
                    .concat(back[4] == null ? " null" : " ?").concat(" ").concat(back.getClass().getName());
        } catch (Exception e) {
            return Check.thrown(e);
        }
    }

    public static String bigArray() {
        try {
            int[] a = new int[100000];
            for (int i = 0; i < a.length; i++) {
                a[i] = i * 3;
            }
            int[] b = (int[]) read(write(a));
            return Check.join(Integer.toString(b.length), Integer.toString(b[99999]));
        } catch (Exception e) {
            return Check.thrown(e);
        }
    }

    /** Distinct strings, every tenth element a reference back. */
    public static String manyObjects(int count) {
        try {
            String[] a = new String[count];
            for (int i = 0; i < a.length; i++) {
                a[i] = i % 10 == 9 ? a[i - 1] : Integer.toString(i);
            }
            String[] b = (String[]) read(write(a));
            int shared = 0;
            for (int i = 9; i < b.length; i += 10) {
                shared += b[i] == b[i - 1] ? 1 : 0;
            }
            return Check.join(Check.join(Integer.toString(b.length), b[count - 2]), Integer.toString(shared));
        } catch (Exception e) {
            return Check.thrown(e);
        }
    }

    public static String custom() {
        try {
            Custom c = new Custom();
            c.a = 21;
            Custom r = (Custom) read(write(c));
            Chatty t = new Chatty();
            t.kept = 4;
            Object[] pair = {t, "after"};
            Object[] back = (Object[]) read(write(pair));
            return Check.join(Check.join(Integer.toString(r.a), Integer.toString(r.doubled)), r.extra)
                    .concat(" ").concat(Integer.toString(((Chatty) back[0]).kept)).concat(" ").concat((String) back[1]);
        } catch (Exception e) {
            return Check.thrown(e);
        }
    }

    public static String constructors() {
        try {
            Child c = new Child();
            c.baseMark = 1;
            c.own = 5;
            Child r = (Child) read(write(c));
            return Check.join(Integer.toString(r.baseMark), Integer.toString(r.own));
        } catch (Exception e) {
            return Check.thrown(e);
        }
    }

    public static String uids() {
        return Check.join(Check.num(ObjectStreamClass.lookup(Point.class).getSerialVersionUID()),
                Check.num(ObjectStreamClass.lookup(NoUid.class).getSerialVersionUID()))
                .concat(" ").concat(Check.num(ObjectStreamClass.lookup(NotFinal.class).getSerialVersionUID()))
                .concat(" ").concat(Check.num(ObjectStreamClass.lookup(NotLong.class).getSerialVersionUID()))
                .concat(ObjectStreamClass.lookup(Plain.class) == null ? " null" : " ?");
    }

    public static String streamBytes() {
        try {
            String s = hex(write("hi"), 9);
            NoUid n = new NoUid();
            n.v = 0x01020304;
            byte[] b = write(n);
            return Check.join(s, hex(b, b.length));
        } catch (Exception e) {
            return Check.thrown(e);
        }
    }

    public static String notSerializable() {
        try {
            return hex(write(new Plain()), 8);
        } catch (Exception e) {
            return Check.thrown(e);
        }
    }

    /** A stream naming Point with one field of the given letter and name, then the value bytes. */
    static byte[] forged(String className, long uid, char letter, String field, byte[] value) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        DataOutputStream out = new DataOutputStream(bytes);
        out.writeShort(0xACED);
        out.writeShort(5);
        out.writeByte(0x73);
        out.writeByte(0x72);
        out.writeUTF(className);
        out.writeLong(uid);
        out.writeByte(2);
        out.writeShort(1);
        out.writeByte(letter);
        out.writeUTF(field);
        if (letter == 'L') {
            out.writeByte(0x74);
            out.writeUTF("Ljava/lang/String;");
        }
        out.writeByte(0x78);
        out.writeByte(0x70);
        out.write(value, 0, value.length);
        return bytes.toByteArray();
    }

    static String readForged(String className, long uid, char letter, String field, byte[] value) {
        try {
            Object o = read(forged(className, uid, letter, field, value));
            return o.getClass().getName();
        } catch (Throwable e) {
            return Check.thrown(e);
        }
    }

    public static String forgedStreams() {
        byte[] eight = new byte[8];
        byte[] intArray = {0x75, 0x72, 0, 2, '[', 'I', 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0x78, 0x70, 0, 0, 0, 0};
        String s = readForged("iot.Serial$Point", 42, 'J', "x", eight);
        s = Check.join(s, readForged("iot.Serial$Point", 43, 'I', "x", eight));
        s = Check.join(s, readForged("iot.Serial$Point", 42, 'I', "gone", eight));
        s = Check.join(s, readForged("iot.Serial$Point", 42, 'L', "name", new byte[] {0x70}));
        s = Check.join(s, readForged("iot.Serial$Point", 42, 'L', "name", intArray));
        s = Check.join(s, readForged("iot.Serial$Point", 42, 'Q', "x", eight));
        s = Check.join(s, readForged("iot.Missing", 42, 'I', "x", eight));
        s = Check.join(s, readForged("iot.Serial$Plain", 0, 'I', "x", eight));
        s = Check.join(s, readForged("iot.Serial$Point", 42, 'I', "x", new byte[2]));
        return s;
    }

    public static String corrupt() {
        byte[][] inputs = {{}, {(byte) 0xAC, (byte) 0xED, 0, 4}, {(byte) 0xAC, (byte) 0xED, 0, 5, 0x71, 0, 0x7E, 0, 0},
            {(byte) 0xAC, (byte) 0xED, 0, 5, 0x10}, {(byte) 0xAC, (byte) 0xED, 0, 5, 0x75, 0x70}};
        String s = "";
        for (int i = 0; i < inputs.length; i++) {
            try {
                read(inputs[i]);
                s = s.concat("read ");
            } catch (Throwable e) {
                s = s.concat(e.getClass().getName()).concat(" ");
            }
        }
        return s;
    }
}
