package jsj;

/* Overrides one overload of Members; inherits the rest. */
public class Sub extends Members {
    public String f(Object o) {
        return "Sub.f(Object)";
    }
}
