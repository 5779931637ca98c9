// Prints the system property of each name given ("name=value", or
// "name unset").
public class Props {
    public static void main(String[] args) {
        for (int i = 0; i < args.length; i++) {
            String value = System.getProperty(args[i]);
            System.out.println(value == null ? args[i].concat(" unset") : args[i].concat("=").concat(value));
        }
    }
}
