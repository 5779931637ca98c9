package rf;

import java.lang.reflect.Field;

/** A subclass in another package than its superclass's protected field. */
public class Heir extends rg.Guarded {
    /** The protected field read through this class on an Heir, then on a Guarded. */
    public static String reach() {
        try {
            Field f = rg.Guarded.class.getDeclaredField("guarded");
            String own = Integer.toString(f.getInt(new Heir()));
            try {
                f.getInt(new rg.Guarded());
                return own.concat(" then read");
            } catch (Throwable t) {
                return own.concat(" then ").concat(Reflect.thrown(t));
            }
        } catch (Throwable t) {
            return Reflect.thrown(t);
        }
    }
}
