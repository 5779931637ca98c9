package it;

/** The second build of Morph: each member has changed between static and
 * not. */
public class Morph {
    int sfield = 1;
    static int ifield = 2;
    int becomesInstance() { return 1; }
    static int becomesStatic() { return 2; }
}
