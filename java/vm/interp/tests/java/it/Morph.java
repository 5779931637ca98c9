package it;

/** The first build: becomesInstance and field sfield are static,
 * becomesStatic and field ifield are not (see changed/it/Morph.java). */
public class Morph {
    static int sfield = 1;
    int ifield = 2;
    static int becomesInstance() { return 1; }
    int becomesStatic() { return 2; }
}
