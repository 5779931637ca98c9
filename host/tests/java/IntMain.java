// A main(String[]) that returns a value.
public class IntMain {
    public static int main(String[] args) {
        return 0;
    }
}
