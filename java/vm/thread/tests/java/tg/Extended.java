package tg;

/* A subclass: its dump lists the superclass's fields first. */
public class Extended extends Holder {
    Object own;
}
