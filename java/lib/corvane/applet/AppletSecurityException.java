package corvane.applet;

/* A page's code asked for something its code base may not have. */
public class AppletSecurityException extends SecurityException {
    public AppletSecurityException(String name) {
        super(name);
    }

    public AppletSecurityException(String name, String argument) {
        super(name.concat(": ").concat(argument));
    }
}
