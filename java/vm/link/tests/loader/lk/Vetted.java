package lk;

/** Loaded only by the verification-mode test, by a class loader. */
public class Vetted {
}
