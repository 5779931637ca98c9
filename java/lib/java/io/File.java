package java.io;

/**
 * A file or directory name, and the questions and changes the file system
 * answers for it.  The VM reads the path by position: it is the first
 * field.  Paths are DOS paths inside drive C:'s root; either slash
 * separates.
 */
public class File implements java.io.Serializable {
    private String path;

    public static final char separatorChar = '\\';
    public static final String separator = "\\";
    public static final char pathSeparatorChar = ';';
    public static final String pathSeparator = ";";

    public File(String path) {
        if (path == null) {
            throw new NullPointerException();
        }
        this.path = path;
    }

    /** The name within the directory; a null directory leaves the name alone. */
    public File(String directory, String name) {
        if (name == null) {
            throw new NullPointerException();
        }
        if (directory == null) {
            path = name;
        } else if (directory.endsWith(separator) || directory.endsWith("/")) {
            path = directory.concat(name);
        } else {
            path = directory.concat(separator).concat(name);
        }
    }

    public File(File directory, String name) {
        this(directory == null ? null : directory.getPath(), name);
    }

    private int lastSeparator() {
        return Math.max(path.lastIndexOf(separatorChar), path.lastIndexOf('/'));
    }

    public String getName() {
        return path.substring(lastSeparator() + 1);
    }

    public String getPath() {
        return path;
    }

    /** The path up to its last separator, or null when it has none. */
    public String getParent() {
        int at = lastSeparator();
        return at < 0 ? null : path.substring(0, at);
    }

    public String getAbsolutePath() {
        if (isAbsolute()) {
            return path;
        }
        String directory = System.getProperty("user.dir", "C:\\");
        return new File(directory, path).getPath();
    }

    /** The full path, each existing name spelt as its directory entry has it. */
    public String getCanonicalPath() throws IOException {
        return canonPath(getAbsolutePath());
    }

    public boolean exists() {
        return exists0();
    }

    public boolean canWrite() {
        return canWrite0();
    }

    public boolean canRead() {
        return canRead0();
    }

    public boolean isFile() {
        return isFile0();
    }

    public boolean isDirectory() {
        return isDirectory0();
    }

    public native boolean isAbsolute();

    /** Milliseconds since 1970; 0 when the file does not exist. */
    public long lastModified() {
        return lastModified0();
    }

    public long length() {
        return length0();
    }

    public boolean mkdir() {
        return mkdir0();
    }

    /** Makes the directory and every missing one above it. */
    public boolean mkdirs() {
        if (exists()) {
            return false;
        }
        if (mkdir()) {
            return true;
        }
        String parent = getParent();
        return parent != null && new File(parent).mkdirs() && mkdir();
    }

    public boolean renameTo(File destination) {
        return renameTo0(destination);
    }

    /** Removes a file, or an empty directory. */
    public boolean delete() {
        return isDirectory() ? rmdir0() : delete0();
    }

    /** The names in the directory (without "." and ".."), or null when it cannot be read. */
    public String[] list() {
        return list0();
    }

    public String[] list(FilenameFilter filter) {
        String[] names = list0();
        if (names == null || filter == null) {
            return names;
        }
        String[] kept = new String[names.length];
        int n = 0;
        for (int i = 0; i < names.length; i++) {
            if (filter.accept(this, names[i])) {
                kept[n++] = names[i];
            }
        }
        String[] exact = new String[n];
        System.arraycopy(kept, 0, exact, 0, n);
        return exact;
    }

    public int hashCode() {
        return path.hashCode() ^ 1234321;
    }

    public boolean equals(Object other) {
        return other instanceof File && ((File) other).path.equals(path);
    }

    public String toString() {
        return path;
    }

    private native boolean exists0();

    private native boolean canWrite0();

    private native boolean canRead0();

    private native boolean isFile0();

    private native boolean isDirectory0();

    private native long lastModified0();

    private native long lastAccessed0();

    private native long lastStatusChange0();

    private native long length0();

    private native boolean isLink0();

    private native boolean mkdir0();

    private native boolean renameTo0(File destination);

    private native boolean delete0();

    private native boolean rmdir0();

    private native String[] list0();

    private native String canonPath(String path) throws IOException;
}
