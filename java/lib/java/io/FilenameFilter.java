package java.io;

/** Chooses the names File.list returns. */
public interface FilenameFilter {
    boolean accept(File dir, String name);
}
