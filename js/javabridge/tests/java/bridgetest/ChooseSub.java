package bridgetest;

/* Overrides one overload; inherits the rest. */
public class ChooseSub extends Choose {
    public String f(Object o) {
        return "ChooseSub.f(Object)";
    }
}
