// An uncaught exception whose text runs a collection before the trace is
// printed: main has returned, so only the report still holds the class
// whose frames the trace names.
public class GcTrace {
    static void deeper(int n) {
        if (n == 0) throw new GcThrown();
        deeper(n - 1);
    }

    public static void main(String[] args) {
        deeper(2);
    }
}

class GcThrown extends RuntimeException {
    public String toString() {
        Runtime.getRuntime().gc();
        return "GcThrown: collected before the trace";
    }
}
