package sdl;

/* Defined by sd.Loader only (never on the class path): asks the
 * manager with its own frame on the stack. */
public class Loaded implements sd.Probe {
    public String probe(String what, String name, int n) {
        return sd.Security.ask(what, name, n);
    }
}
