package java.lang;

/** The running VM: its memory, its collector and its native libraries. */
public class Runtime {
    private static Runtime currentRuntime = new Runtime();

    private Runtime() {
    }

    public static Runtime getRuntime() {
        return currentRuntime;
    }

    /** Ends the VM through its exit routine (the host's exit hook first). */
    public void exit(int status) {
        exitInternal(status);
    }

    private native void exitInternal(int status);

    /** Whether the VM's exit runs the finalizers still pending. */
    public static void runFinalizersOnExit(boolean value) {
        runFinalizersOnExit0(value);
    }

    private static native void runFinalizersOnExit0(boolean value);

    public native long freeMemory();

    public native long totalMemory();

    public native void gc();

    public native void runFinalization();

    public native void traceInstructions(boolean on);

    public native void traceMethodCalls(boolean on);

    /** Loads the registered native library of that name. */
    public synchronized void load(String filename) {
        if (!loadFileInternal(filename)) {
            throw new UnsatisfiedLinkError(filename);
        }
    }

    /** Loads a native library by its module name: the registry of the
     *  system's own modules finds it, wherever the library path points. */
    public void loadLibrary(String libname) {
        load(libname);
    }

    /** The library path the VM looks in, or null. */
    String libraryPath() {
        return initializeLinkerInternal();
    }

    /** The file name of a library in a directory. */
    String libraryName(String directory, String name) {
        return buildLibName(directory, name);
    }

    private native String initializeLinkerInternal();

    private native String buildLibName(String directory, String name);

    private native boolean loadFileInternal(String filename);

    /** Never starts a program: SecurityException "exec is not allowed". */
    public Process exec(String command) throws java.io.IOException {
        return exec(new String[] {command}, null);
    }

    public Process exec(String[] command) throws java.io.IOException {
        return exec(command, null);
    }

    public Process exec(String[] command, String[] environment) throws java.io.IOException {
        return execInternal(command, environment);
    }

    private native Process execInternal(String[] command, String[] environment) throws java.io.IOException;
}
