package corvane.debug;

/** The class, source file and line of a program counter. */
public class JavaSourceLocation implements SourceLocation {
    private String className;
    private String fileName;
    private int line;
    private PC pc;

    public JavaSourceLocation(String className, String fileName, int line, PC pc) {
        this.className = className;
        this.fileName = fileName;
        this.line = line;
        this.pc = pc;
    }

    /** The class in the VM's form ("pkg/Name"). */
    public String getClassName() {
        return className;
    }

    /** The source file, or null when the class names none. */
    public String getFileName() {
        return fileName;
    }

    /** The line, or -1 when the class keeps no line table. */
    public int getLineNumber() {
        return line;
    }

    public PC getPC() {
        return pc;
    }
}
