package iot;

import java.io.ByteArrayInputStream;
import java.io.ObjectInputStream;

/** One fuzz input read as an object stream. */
public final class SerialFuzz {
    private SerialFuzz() {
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
