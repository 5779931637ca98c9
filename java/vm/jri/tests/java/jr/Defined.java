package jr;

// The class the definition tests define again from its bytes, through a
// loader of their own.
public class Defined extends Base {
    public int where() { return 3; }
}
