package lk;

/** Inherits constructors nowhere: Holder's <init> is not its own. */
public class Child extends Holder {
}
