package it;

// Constructors that do nothing (Object's, one that only calls it, one that
// only calls that one) and one that stores a field, each made by its own
// method, for the sites that stop calling the empty ones.
public class Empties {
    int v;

    Empties() {
    }

    Empties(int v) {
        this.v = v;
    }

    static class Child extends Empties {
        Child() {
            super();
        }
    }

    static Object object() {
        return new Object();
    }

    static Object empties() {
        return new Empties();
    }

    static Object child() {
        return new Child();
    }

    static int full() {
        return new Empties(3).v;
    }
}
