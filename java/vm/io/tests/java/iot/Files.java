package iot;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;

/** java.io.File over its natives: each case's result or what it threw. */
public final class Files {
    private Files() {
    }

    static String yes(boolean b) {
        return b ? "y" : "n";
    }

    static String names(String[] names) {
        if (names == null) {
            return "null";
        }
        String s = "[";
        for (int i = 0; i < names.length; i++) {
            s = s.concat(i == 0 ? "" : ",").concat(names[i]);
        }
        return s.concat("]");
    }

    static void make(String path, int size) throws IOException {
        FileOutputStream out = new FileOutputStream(path);
        out.write(new byte[size]);
        out.close();
    }

    public static String listing() {
        try {
            File dir = new File("list");
            String s = yes(dir.mkdir());
            s = Check.join(s, names(dir.list()));
            String[] order = {"e.txt", "b.txt", "d.txt", "a.txt", "c.txt"};
            for (int i = 0; i < order.length; i++) {
                make(new File(dir, order[i]).getPath(), i);
            }
            new File("list\\sub").mkdir();
            s = Check.join(s, names(dir.list()));
            s = Check.join(s, names(new File("nolist").list()));
            s = Check.join(s, names(new File("list\\a.txt").list()));
            return s;
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    /** exists, canRead, canWrite, isFile, isDirectory, length. */
    static String status(String path) {
        File f = new File(path);
        return yes(f.exists()).concat(yes(f.canRead())).concat(yes(f.canWrite())).concat(yes(f.isFile()))
                .concat(yes(f.isDirectory())).concat(Check.num(f.length()));
    }

    public static String statuses() {
        try {
            make("five.txt", 5);
            new File("folder").mkdir();
            String s = status("five.txt");
            s = Check.join(s, status("folder"));
            s = Check.join(s, status("missing.txt"));
            s = Check.join(s, status("ro.txt"));  // made read-only by the test
            s = Check.join(s, Check.num(new File("missing.txt").lastModified()));
            long modified = new File("five.txt").lastModified();
            s = Check.join(s, modified > 0 && modified % 1000 == 0 ? "whole seconds" : Check.num(modified));
            return s;
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }

    public static String absolute() {
        String[] paths = {"\\dir", "c:\\dir", "c:dir", "dir", "/dir", "C:"};
        String s = "";
        for (int i = 0; i < paths.length; i++) {
            s = s.concat(yes(new File(paths[i]).isAbsolute()));
        }
        return s;
    }

    public static String namesOfPaths() {
        File f = new File("list\\a.txt");
        String s = Check.join(f.getName(), f.getParent());
        s = Check.join(s, f.getPath());
        s = Check.join(s, new File("C:\\", "x").getPath());
        s = Check.join(s, new File((String) null, "x").getPath());
        s = Check.join(s, new File(new File("d"), "x").getPath());
        s = Check.join(s, String.valueOf(new File("plain").getParent()));
        s = Check.join(s, new File("a/b").getName());
        s = Check.join(s, new File("rel").getAbsolutePath());
        return s;
    }

    public static String canonical() {
        String s = "";
        String[] paths = {"list\\sub\\..\\a.txt", "/LIST/b.TXT", "list\\new.txt", "C:\\..\\..\\x"};
        for (int i = 0; i < paths.length; i++) {
            try {
                s = s.concat(new File(paths[i]).getCanonicalPath()).concat(" ");
            } catch (IOException e) {
                s = s.concat(Check.thrown(e)).concat(" ");
            }
        }
        char[] chars = new char[300];
        for (int i = 0; i < chars.length; i++) {
            chars[i] = 'a';
        }
        try {
            s = s.concat(new File(new String(chars)).getCanonicalPath());
        } catch (IOException e) {
            s = s.concat(Check.thrown(e));
        }
        return s;
    }

    public static String changes() {
        try {
            make("old.txt", 3);
            make("other.txt", 1);
            String s = yes(new File("old.txt").renameTo(new File("other.txt")));  // never replaces
            s = s.concat(yes(new File("old.txt").renameTo(new File("new.txt"))));
            s = s.concat(yes(new File("new.txt").exists())).concat(yes(new File("old.txt").exists()));
            s = Check.join(s, yes(new File("folder2").mkdir())).concat(yes(new File("folder2").mkdir()));
            s = s.concat(yes(new File("deep\\er\\est").mkdirs())).concat(yes(new File("deep\\er\\est").isDirectory()));
            make("deep\\er\\f.txt", 1);
            s = Check.join(s, yes(new File("deep\\er").delete()));      // not empty
            s = s.concat(yes(new File("deep\\er\\f.txt").delete()));
            s = s.concat(yes(new File("deep\\er\\est").delete()));
            s = s.concat(yes(new File("deep\\er").delete()));
            s = s.concat(yes(new File("deep\\er").exists()));
            s = s.concat(yes(new File("missing.txt").delete()));
            s = s.concat(yes(new File("ro.txt").delete()));             // read-only
            try {
                new File("new.txt").renameTo(null);
            } catch (NullPointerException e) {
                s = Check.join(s, "NPE");
            }
            return s;
        } catch (IOException e) {
            return Check.thrown(e);
        }
    }
}
