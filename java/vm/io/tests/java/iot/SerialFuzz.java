package iot;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.ObjectInputStream;

/** One fuzz input read as an object stream. */
public final class SerialFuzz {
    private SerialFuzz() {
    }

    /** What a crafted field sequence is read into. */
    static class Target implements java.io.Serializable {
        static int shared;
        byte b;
        char c;
        int i;
        long l;
        float f;
        double d;
        boolean z;
        String s;
        Object o;
        int[] a;
    }

    /** A stream over the payload after a stream header of its own. */
    public static ObjectInputStream streamOver(byte[] payload) throws IOException {
        byte[] bytes = new byte[payload.length + 4];
        bytes[0] = (byte) 0xAC;
        bytes[1] = (byte) 0xED;
        bytes[3] = 5;
        System.arraycopy(payload, 0, bytes, 4, payload.length);
        return new ObjectInputStream(new ByteArrayInputStream(bytes));
    }

    public static Object target() {
        return new Target();
    }

    /** 1 for an object, 0 for null, -1 when the stream was refused. */
    public static int run(byte[] bytes) {
        try {
            Object o = new ObjectInputStream(new ByteArrayInputStream(bytes)).readObject();
            return o == null ? 0 : 1;
        } catch (Throwable refused) {
            return -1;
        }
    }
}
