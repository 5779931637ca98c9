package it;

/** An interface the generated classes call without implementing it. */
public interface Tally {
    int tally();
}
