// A static main(String[]) that is not public.
public class HiddenMain {
    static void main(String[] args) {
    }
}
