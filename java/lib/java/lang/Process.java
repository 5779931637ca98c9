package java.lang;

/** A program Runtime.exec started; the system starts none. */
public abstract class Process {
    public abstract java.io.OutputStream getOutputStream();

    public abstract java.io.InputStream getInputStream();

    public abstract java.io.InputStream getErrorStream();

    public abstract int waitFor() throws InterruptedException;

    public abstract int exitValue();

    public abstract void destroy();
}
