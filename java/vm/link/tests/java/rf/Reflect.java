package rf;

import java.lang.reflect.Constructor;
import java.lang.reflect.Field;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Member;
import java.lang.reflect.Method;

/**
 * Fields, methods and constructors reached through reflection: each case
 * returns its result as text, or the class and message of what it threw.
 */
public class Reflect {
    static String thrown(Throwable t) {
        String message = t.getMessage();
        return t.getClass().getName().concat(message == null ? "" : ": ".concat(message));
    }

    /** A value as "class value" (a float or double in quarters). */
    static String text(Object o) {
        if (o == null) return "null";
        String value = o instanceof Double || o instanceof Float
            ? Long.toString((long) (((Number) o).doubleValue() * 4)).concat("/4") : o.toString();
        return o.getClass().getName().concat(" ").concat(value);
    }

    static String of(boolean b) {
        return b ? "true" : "false";
    }

    static String names(Member[] members) {
        String text = Integer.toString(members.length);
        for (int i = 0; i < members.length; i++) {
            text = text.concat(" ").concat(members[i].getName());
        }
        return text;
    }

    static final Class[] NONE = {};

    static Class[] one(Class c) {
        Class[] types = {c};
        return types;
    }

    static Object[] args(Object a) {
        Object[] args = {a};
        return args;
    }

    /** A value of the kind with the int's value. */
    static Object boxed(String kind, int v) {
        if (kind.equals("Integer")) return new Integer(v);
        if (kind.equals("Long")) return new Long(v);
        if (kind.equals("Short")) return new Short((short) v);
        if (kind.equals("Byte")) return new Byte((byte) v);
        if (kind.equals("Character")) return new Character((char) v);
        if (kind.equals("Float")) return new Float(v);
        if (kind.equals("Double")) return new Double(v / 4.0);
        if (kind.equals("Boolean")) return new Boolean(v != 0);
        if (kind.equals("String")) return Integer.toString(v);
        if (kind.equals("Holder")) return new Holder();
        return null;
    }

    static String read(Field f, Object o, String kind) throws Exception {
        if (kind.equals("get")) return text(f.get(o));
        if (kind.equals("Boolean")) return of(f.getBoolean(o));
        if (kind.equals("Byte")) return Integer.toString(f.getByte(o));
        if (kind.equals("Char")) return Integer.toString(f.getChar(o));
        if (kind.equals("Short")) return Integer.toString(f.getShort(o));
        if (kind.equals("Int")) return Integer.toString(f.getInt(o));
        if (kind.equals("Long")) return Long.toString(f.getLong(o));
        if (kind.equals("Float")) return Long.toString((long) (f.getFloat(o) * 4));
        if (kind.equals("Double")) return Long.toString((long) (f.getDouble(o) * 4));
        return "no such kind";
    }

    static void write(Field f, Object o, String kind, int v) throws Exception {
        if (kind.equals("setBoolean")) f.setBoolean(o, v != 0);
        else if (kind.equals("setByte")) f.setByte(o, (byte) v);
        else if (kind.equals("setChar")) f.setChar(o, (char) v);
        else if (kind.equals("setShort")) f.setShort(o, (short) v);
        else if (kind.equals("setInt")) f.setInt(o, v);
        else if (kind.equals("setLong")) f.setLong(o, v);
        else if (kind.equals("setFloat")) f.setFloat(o, v);
        else if (kind.equals("setDouble")) f.setDouble(o, v / 4.0);
        else f.set(o, boxed(kind, v));
    }

    /** Holder's field read by the kind of getter. */
    public static String get(String field, String kind) {
        try {
            return read(Holder.class.getField(field), new Holder(), kind);
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** Holder's field written by the kind of setter (or set with a value of that class), then read back. */
    public static String set(String field, String kind, int v) {
        try {
            Field f = Holder.class.getField(field);
            Holder h = new Holder();
            write(f, h, kind, v);
            return text(f.get(h));
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** Holder's one-parameter method called with a value of the kind. */
    public static String call(String method, String parameter, String kind, int v) {
        try {
            Class type = parameter.equals("int") ? Integer.TYPE
                : parameter.equals("long") ? Long.TYPE
                : parameter.equals("short") ? Short.TYPE
                : parameter.equals("char") ? Character.TYPE
                : parameter.equals("double") ? Double.TYPE
                : parameter.equals("boolean") ? Boolean.TYPE
                : parameter.equals("Named") ? Named.class
                : String.class;
            return text(Holder.class.getMethod(method, one(type)).invoke(new Holder(), args(boxed(kind, v))));
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** What Holder's methods without parameters return, boxed. */
    public static String results() {
        try {
            String[] methods = {"giveInt", "giveLong", "giveChar", "giveBoolean", "giveDouble", "giveNothing", "name"};
            String text = "";
            Holder h = new Holder();
            for (int i = 0; i < methods.length; i++) {
                Object r = Holder.class.getMethod(methods[i], NONE).invoke(h, null);
                text = text.concat(i == 0 ? "" : ", ").concat(text(r));
            }
            return text;
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** Static methods: the receiver is ignored; several parameters are converted in order. */
    public static String statics() {
        try {
            Method twice = Holder.class.getMethod("twice", one(String.class));
            Class[] types = {Integer.TYPE, Long.TYPE, Short.TYPE};
            Object[] values = {new Integer(-1), new Integer(5), new Byte((byte) -2)};
            Object sum = Holder.class.getMethod("sum", types).invoke(null, values);
            return text(twice.invoke("ignored", args("ab"))).concat(", ").concat(text(sum));
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** Calls with the wrong receivers or argument counts. */
    public static String badCall(int which) {
        try {
            Method name = Holder.class.getMethod("name", NONE);
            Method takeInt = Holder.class.getMethod("takeInt", one(Integer.TYPE));
            Object[] two = {new Integer(1), new Integer(2)};
            switch (which) {
                case 0: return text(takeInt.invoke(new Holder(), two));
                case 1: return text(takeInt.invoke(new Holder(), null));
                case 2: return text(name.invoke(null, null));
                case 3: return text(name.invoke("a string", null));
                case 4: return text(name.invoke(new Holder(), new Object[0]));
                default: return "no such case";
            }
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** Base's Method called on a Derived runs Derived's override; interface methods on implementers. */
    public static String overrides() {
        try {
            Method who = Base.class.getMethod("who", NONE);
            Method name = Named.class.getMethod("name", NONE);
            Method title = Titled.class.getMethod("title", NONE);
            Method kind = Derived.class.getMethod("kind", NONE);
            return text(who.invoke(new Derived(), null)).concat(", ").concat(text(who.invoke(new Base(), null)))
                .concat(", ").concat(text(name.invoke(new Derived(), null)))
                .concat(", ").concat(text(name.invoke(new Holder(), null)))
                .concat(", ").concat(text(title.invoke(new Derived(), null)))
                .concat(", ").concat(text(kind.invoke(null, null)))
                .concat(", ").concat(kind.getDeclaringClass().getName());
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** What the invoked code throws arrives inside InvocationTargetException, the very object. */
    public static String targets(int which) {
        try {
            switch (which) {
                case 0: Thrower.class.getMethod("fail", one(String.class)).invoke(null, args("bad")); break;
                case 1: Thrower.class.getMethod("error", NONE).invoke(null, null); break;
                default: Thrower.class.getConstructor(one(Boolean.TYPE)).newInstance(args(Boolean.TRUE)); break;
            }
            return "returned";
        } catch (InvocationTargetException e) {
            Throwable target = e.getTargetException();
            return thrown(e).concat(" with ").concat(thrown(target))
                .concat(which == 1 ? "" : target == Thrower.last ? " (same)" : " (another)");
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** Constructors: with arguments, without, of an abstract class, a private one, a mismatch. */
    public static String construct(int which) {
        try {
            Class[] pair = {Integer.TYPE, String.class};
            Object[] values = {new Character('x'), "made"};
            switch (which) {
                case 0: {
                    Holder h = (Holder) Holder.class.getConstructor(pair).newInstance(values);
                    return Integer.toString(h.i).concat(" ").concat(h.str);
                }
                case 1: return text(((Holder) Holder.class.getConstructor(NONE).newInstance(null)).str);
                case 2: return text(Abstract.class.getConstructor(NONE).newInstance(null));
                case 3: return text(Holder.class.getConstructor(one(String.class)));
                case 4: {
                    Constructor c = Holder.class.getDeclaredConstructor(one(String.class));
                    return text(((Holder) c.newInstance(args("private"))).str);
                }
                case 5: return text(Holder.class.getConstructor(pair).newInstance(args("one")));
                case 6: return text(Named.class.getConstructor(NONE));
                default: return "no such case";
            }
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** The member arrays' orders and sizes. */
    public static String members(int which) {
        try {
            switch (which) {
                case 0: return names(Derived.class.getFields());
                case 1: return names(Derived.class.getDeclaredFields());
                case 2: return names(Titled.class.getFields());
                case 3: return names(Derived.class.getDeclaredMethods());
                case 4: return names(Titled.class.getMethods());
                case 5: return names(Titled.class.getConstructors());
                case 6: return names(Holder.class.getConstructors()).concat(" / ")
                    .concat(names(Holder.class.getDeclaredConstructors()));
                case 7: return names(Integer.TYPE.getFields()).concat(" ").concat(names(Integer.TYPE.getMethods()))
                    .concat(" ").concat(names(int[].class.getFields()));
                case 8: return names(Derived.class.getMethods());
                default: return "no such case";
            }
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** Single-member lookups, found or not. */
    public static String lookup(int which) {
        try {
            switch (which) {
                case 0: return Derived.class.getField("baseField").getDeclaringClass().getName();
                case 1: return Derived.class.getField("ANSWER").getDeclaringClass().getName();
                case 2: return text(Derived.class.getDeclaredField("baseField"));
                case 3: return text(Holder.class.getField("hidden"));
                case 4: return Holder.class.getDeclaredField("hidden").getType().getName();
                case 5: return text(Holder.class.getMethod("takeInt", one(Long.TYPE)));
                case 6: return text(Holder.class.getMethod("secret", NONE));
                case 7: return Holder.class.getDeclaredMethod("secret", NONE).getReturnType().getName();
                case 8: return Integer.toString(Holder.class.getMethod("sum", new Class[] {Integer.TYPE, Long.TYPE,
                    Short.TYPE}).getExceptionTypes().length);
                case 9: return text(Holder.class.getField(null));
                case 10: return Integer.toString(Derived.class.getField("ANSWER").getInt(null)).concat(" ")
                    .concat(text(Titled.class.getField("TITLE").get(null))).concat(" ")
                    .concat(of(Named.class.getField("MARK").get(null) == Named.MARK)).concat(" ")
                    .concat(Integer.toHexString(Named.class.getField("ANSWER").getModifiers()));
                default: return "no such case";
            }
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** A name one byte longer than the longest field's, which it begins with. */
    public static String longName(int which) {
        String longest = "";
        for (int i = 0; i < 255; i++) {
            longest = longest.concat("x");
        }
        String name = longest.concat("x");
        try {
            switch (which) {
                case 0: return Integer.toString(Holder.class.getField(longest).getInt(new Holder()));
                case 1: return text(Holder.class.getField(name));
                case 2: return text(Holder.class.getMethod(name, NONE));
                default: return text(Holder.class.getDeclaredField(name));
            }
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** Access: private and package members of another class, final fields, statics. */
    public static String access(int which) {
        try {
            Holder h = new Holder();
            switch (which) {
                case 0: return Integer.toString(Holder.class.getDeclaredField("hidden").getInt(h));
                case 1: return Integer.toString(Holder.class.getDeclaredField("packaged").getInt(h));
                case 2: return text(Holder.class.getDeclaredMethod("secret", NONE).invoke(h, null));
                case 3: Holder.class.getField("fixed").setInt(h, 4); return "stored";
                case 4: return Integer.toString(Holder.class.getField("fixed").getInt(h));
                case 5: {
                    Field counter = Holder.class.getField("counter");
                    counter.setInt(null, 12);
                    return Integer.toString(counter.getInt("ignored")).concat(" ")
                        .concat(Integer.toString(Holder.counter));
                }
                case 6: return Integer.toString(Holder.class.getField("i").getInt(null));
                case 7: return Integer.toString(Holder.class.getField("i").getInt("a string"));
                case 8: return Integer.toString(rg.Guarded.class.getDeclaredField("packaged").getInt(new rg.Guarded()));
                case 9: return text(rg.Guarded.class.getDeclaredMethod("shielded", NONE).invoke(new Heir(), null));
                case 10: return Heir.reach();
                case 11: {
                    Field total = Holder.class.getField("total");
                    total.setInt(null, -3);
                    return Long.toString(total.getLong(null)).concat(" ").concat(Long.toString(Holder.total));
                }
                default: return "no such case";
            }
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** Modifiers of members. */
    public static String modifiers() {
        try {
            return Integer.toHexString(Holder.class.getField("fixed").getModifiers()).concat(" ")
                .concat(Integer.toHexString(Holder.class.getField("counter").getModifiers())).concat(" ")
                .concat(Integer.toHexString(Holder.class.getDeclaredMethod("secret", NONE).getModifiers())).concat(" ")
                .concat(Integer.toHexString(Holder.class.getMethod("twice", one(String.class)).getModifiers()))
                .concat(" ").concat(Integer.toHexString(Named.class.getMethod("name", NONE).getModifiers()))
                .concat(" ").concat(Integer.toHexString(Holder.class.getConstructor(NONE).getModifiers()));
        } catch (Throwable t) {
            return thrown(t);
        }
    }

    /** How reflection objects print. */
    public static String printed() {
        try {
            return Holder.class.getField("counter").toString().concat(" | ")
                .concat(Holder.class.getMethod("sum", new Class[] {Integer.TYPE, Long.TYPE, Short.TYPE}).toString())
                .concat(" | ").concat(Holder.class.getConstructor(new Class[] {Integer.TYPE, String.class}).toString());
        } catch (Throwable t) {
            return thrown(t);
        }
    }
}
