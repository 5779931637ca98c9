package lk;

/** An exception that a class loader may load a second time. */
public class Boom extends RuntimeException {
}
