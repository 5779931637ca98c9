package tg;

/* A class with neither statics nor anything else that keeps it: it lives
 * only while something reaches it. */
public class Leaf {
    int value;
}
