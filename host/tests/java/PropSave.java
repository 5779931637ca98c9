import java.util.Properties;

// Properties.save to the standard output: the header, the time, the one
// property (java_library_test.cpp checks the time against the clock).
public class PropSave {
    public static void main(String[] args) {
        Properties p = new Properties();
        p.put("key", "value");
        p.save(System.out, "saved by PropSave");
    }
}
