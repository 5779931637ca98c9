package jn;

// A constant of an interface, found as a static field of its implementors.
public interface Limits {
    int LIMIT = 99;
}
