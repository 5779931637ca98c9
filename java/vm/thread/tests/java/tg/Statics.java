package tg;

/* A class with a static reference, kept by the class table. */
public class Statics {
    static Object kept;
    static String text;
}
