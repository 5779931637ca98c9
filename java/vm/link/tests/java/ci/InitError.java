package ci;

/** A static initialiser that ends in an Error, which stays as it is. */
public class InitError {
    static Object value = fail();

    static Object fail() {
        throw new InternalError("from clinit");
    }
}
