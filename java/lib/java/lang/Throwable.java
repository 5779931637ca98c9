package java.lang;

/** What a throw statement throws; carries an optional message. */
public class Throwable {
    private String detailMessage;

    public Throwable() {
    }

    public Throwable(String message) {
        detailMessage = message;
    }

    public String getMessage() {
        return detailMessage;
    }

    public String toString() {
        String name = getClass().getName();
        return detailMessage == null ? name : name.concat(": ").concat(detailMessage);
    }
}
