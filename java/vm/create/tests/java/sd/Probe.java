package sd;

/* What the class a Java loader defines answers, one frame deeper. */
public interface Probe {
    String probe(String what, String name, int n);
}
