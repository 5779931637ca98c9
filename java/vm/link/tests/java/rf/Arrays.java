package rf;

import java.lang.reflect.Array;

/**
 * Arrays reached through java.lang.reflect.Array: each case returns its
 * result as text, or the class and message of what it threw.
 */
public class Arrays {
    static String i(long v) {
        return Long.toString(v);
    }

    static int[] dims(int n, int size) {
        int[] d = new int[n];
        for (int k = 0; k < n; k++) d[k] = size;
        return d;
    }

    static String depth(Object array) {
        int n = 0;
        for (Class c = array.getClass(); c.isArray(); c = c.getComponentType()) n++;
        return Integer.toString(n);
    }

    public static String run(int which) {
        try {
            byte[] bytes = {-1, 2};
            char[] chars = {'\uffff'};
            short[] shorts = {-3};
            int[] ints = {7, -8};
            long[] longs = {9007199254740993L};
            float[] floats = {1.5f};
            double[] doubles = {0.25};
            boolean[] booleans = {true};
            String[] strings = {"a", "b"};
            switch (which) {
                case 0: return i(Array.getInt(bytes, 0));
                case 1: return i(Array.getInt(chars, 0));
                case 2: return i(Array.getInt(longs, 0));
                case 3: return i((long) (Array.getDouble(longs, 0) * 4));
                case 4: Array.setShort(ints, 1, (short) -2); return i(ints[1]);
                case 5: Array.setInt(shorts, 0, 1); return "stored";
                case 6: Array.set(strings, 0, null); return Reflect.text(strings[0]);
                case 7: Array.set(strings, 0, new Integer(1)); return "stored";
                case 8: Array.set(longs, 0, new Integer(-5)); return i(longs[0]);
                case 9: Array.set(ints, 0, "1"); return "stored";
                case 10: return i(Array.getLength("not an array"));
                case 11: return i(Array.getLength(strings)).concat(" ").concat(i(Array.getLength(new int[0][3])));
                case 12: return Reflect.text(Array.get(ints, 1)).concat(" ").concat(Reflect.text(Array.get(strings, 1)))
                    .concat(" ").concat(Reflect.text(Array.get(chars, 0).getClass().getName()))
                    .concat(" ").concat(Reflect.text(Array.get(booleans, 0)))
                    .concat(" ").concat(Reflect.text(Array.get(doubles, 0)));
                case 13: return Reflect.text(Array.get(ints, 2));
                case 14: return Reflect.text(Array.get(ints, -1));
                case 15: return Reflect.text(Array.get(null, 0));
                case 16: return Reflect.of(Array.getBoolean(booleans, 0)).concat(" ")
                    .concat(i(Array.getByte(bytes, 0))).concat(" ").concat(i(Array.getShort(bytes, 1)))
                    .concat(" ").concat(i(Array.getChar(chars, 0))).concat(" ").concat(i(Array.getLong(ints, 1)))
                    .concat(" ").concat(i((long) (Array.getFloat(shorts, 0) * 4)))
                    .concat(" ").concat(i((long) (Array.getDouble(floats, 0) * 4)));
                case 17: return i(Array.getShort(chars, 0));
                case 18: return Reflect.of(Array.getBoolean(ints, 0));
                case 19: return i(Array.getInt(strings, 0));
                case 20: Array.setBoolean(ints, 0, true); return "stored";
                case 21: Array.setChar(ints, 0, '\uffff'); Array.setByte(doubles, 0, (byte) -1);
                    Array.setLong(floats, 0, -4L); Array.setFloat(doubles, 0, 0.5f);
                    return i(ints[0]).concat(" ").concat(i((long) (doubles[0] * 4))).concat(" ")
                        .concat(i((long) floats[0]));
                case 22: Array.setDouble(floats, 0, 1.0); return "stored";
                case 23: Array.setInt(strings, 0, 1); return "stored";
                case 24: Array.set(ints, 0, null); return "stored";
                case 25: Array.set(booleans, 0, Boolean.FALSE); Array.set(chars, 0, new Character('z'));
                    Array.set(doubles, 0, new Long(3)); Array.set(strings, 1, "c");
                    return Reflect.of(booleans[0]).concat(" ").concat(i(chars[0])).concat(" ")
                        .concat(i((long) doubles[0])).concat(" ").concat(strings[1]);
                case 26: Array.set(bytes, 0, new Short((short) 1)); return "stored";
                case 27: {
                    // Elements past the first piece of a large array.
                    int[] big = new int[20000];
                    big[19999] = 123;
                    long[] wide = new long[20000];
                    Array.setLong(wide, 19999, -6L);
                    Array.set(wide, 10000, new Integer(4));
                    String[] names = new String[20000];
                    Array.set(names, 19999, "last");
                    return Reflect.text(Array.get(big, 19999)).concat(" ").concat(i(wide[19999])).concat(" ")
                        .concat(i(Array.getLong(wide, 10000))).concat(" ").concat(names[19999]).concat(" ")
                        .concat(Reflect.text(Array.get(names, 19999)));
                }
                case 28: {
                    Object made = Array.newInstance(Integer.TYPE, 3);
                    Object refs = Array.newInstance(String.class, 2);
                    Object nested = Array.newInstance(int[].class, 1);
                    return made.getClass().getName().concat(" ").concat(i(Array.getLength(made))).concat(" ")
                        .concat(refs.getClass().getName()).concat(" ").concat(nested.getClass().getName());
                }
                case 29: return Reflect.text(Array.newInstance(Integer.TYPE, -1));
                case 30: return Reflect.text(Array.newInstance(null, 1));
                case 31: return Reflect.text(Array.newInstance(Void.TYPE, 1));
                case 32: {
                    Object grid = Array.newInstance(Integer.TYPE, new int[] {2, 3});
                    Object deeper = Array.newInstance(String[].class, new int[] {2});
                    Object wide = Array.newInstance(String.class, new int[] {2, 0});
                    return grid.getClass().getName().concat(" ").concat(i(((int[][]) grid).length)).concat(" ")
                        .concat(i(((int[][]) grid)[1].length)).concat(" ").concat(deeper.getClass().getName())
                        .concat(" ").concat(Reflect.text(((String[][]) deeper)[1])).concat(" ")
                        .concat(i(((String[][]) wide)[1].length));
                }
                case 33: return Reflect.text(Array.newInstance(Integer.TYPE, new int[0]));
                case 34: return Reflect.text(Array.newInstance(Integer.TYPE, dims(255, 1)));
                case 35: return Reflect.text(Array.newInstance(Integer.TYPE, new int[] {2, -1}));
                case 36: return Reflect.text(Array.newInstance(Integer.TYPE, (int[]) null));
                // 241 levels of String fit the 260-byte name; 242 do not.
                case 37: return depth(Array.newInstance(String.class, dims(241, 1)));
                case 38: return Reflect.text(Array.newInstance(String.class, dims(242, 1)));
                case 39: return depth(Array.newInstance(Integer.TYPE, dims(254, 1)));
                case 40: {
                    Object huge = Array.newInstance(Long.TYPE, 100000);
                    for (int k = 0; k < 100000; k += 999) Array.setInt(huge, k, k);
                    Array.set(huge, 99999, new Long(-99999L));
                    long sum = 0;
                    for (int k = 0; k < 100000; k++) sum += Array.getLong(huge, k);
                    return i(Array.getLength(huge)).concat(" ").concat(i(sum));
                }
                default: return "no such case";
            }
        } catch (Throwable t) {
            return Reflect.thrown(t);
        }
    }
}
