package corvane.debug;

import java.lang.reflect.Method;

/** A method and the offset of an instruction in its bytecode. */
public class JavaPC implements PC {
    private Method method;
    private int pc;

    public JavaPC(Method method, int pc) {
        this.method = method;
        this.pc = pc;
    }

    public Method getMethod() {
        return method;
    }

    public int getPC() {
        return pc;
    }

    public native SourceLocation getSourceLocation();
}
