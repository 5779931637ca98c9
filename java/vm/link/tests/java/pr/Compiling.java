package pr;

/** java.lang.Compiler without a compiler library: nothing compiles, nothing fails. */
public class Compiling {
    public static int use() {
        int answer = 0;
        if (!Compiler.compileClasses("pr.*")) {
            answer |= 1;
        }
        if (Compiler.command("status") == null) {
            answer |= 2;
        }
        Compiler.enable();
        Compiler.disable();
        try {
            Compiler.compileClass(null);
        } catch (NullPointerException e) {
            answer |= 4;
        }
        return answer;
    }
}
