import java.io.File;
import java.io.PrintWriter;
import java.io.StringWriter;
import java.util.StringTokenizer;

// What a program asks of the system and of Throwable: gc and
// runFinalization, Math.random, java.home, localized messages, traces
// printed to a PrintWriter and a class loader's public loadClass.
public class Sys {
    static int finalized;

    static class Mortal {
        protected void finalize() {
            finalized++;
        }
    }

    static class Loader extends ClassLoader {
        protected Class loadClass(String name, boolean resolve) throws ClassNotFoundException {
            return findSystemClass(name);
        }
    }

    static class Worded extends Exception {
        public String getMessage() {
            return "worded";
        }
    }

    static void makeMortals() {
        for (int i = 0; i < 200; i++) {
            new Mortal();
        }
    }

    static void thrower() {
        throw new IllegalStateException("state");
    }

    public static void main(String[] args) throws Exception {
        makeMortals();
        System.gc();
        System.runFinalization();
        Show.line("200 objects dropped, gc, runFinalization: some finalized", new Boolean(finalized > 0));
        double low = 1;
        double high = 0;
        double sum = 0;
        for (int i = 0; i < 10000; i++) {
            double r = Math.random();
            low = Math.min(low, r);
            high = Math.max(high, r);
            sum += r;
        }
        Show.line("10000 Math.random(): all in [0, 1), spread, mean near 0.5",
                (low >= 0 && high < 1) + " " + (low < 0.01 && high > 0.99) + " " + (Math.abs(sum / 10000 - 0.5) < 0.02));
        String home = System.getProperty("java.home");
        Show.line("java.home, and the class library there", home + " " + new File(home, "BASIS40.JAR").exists());
        Show.line("getLocalizedMessage: of a message, of none, of an overridden getMessage",
                new Exception("msg").getLocalizedMessage() + " " + new Exception().getLocalizedMessage() + " "
                + new Worded().getLocalizedMessage());
        try {
            thrower();
        } catch (IllegalStateException e) {
            StringWriter text = new StringWriter();
            PrintWriter out = new PrintWriter(text);
            e.printStackTrace(out);
            out.flush();
            StringTokenizer lines = new StringTokenizer(text.toString(), "\r\n");
            Show.line("printStackTrace(PrintWriter): its first two lines", lines.nextToken() + " | " + lines.nextToken().trim());
            Show.line("an IllegalStateException is a RuntimeException", new Boolean(e instanceof RuntimeException));
        }
        Loader loader = new Loader();
        Show.line("loadClass(java.util.Vector)", loader.loadClass("java.util.Vector").getName());
        try {
            loader.loadClass("no.Such");
        } catch (ClassNotFoundException e) {
            Show.line("loadClass(no.Such) throws", e.getClass().getName());
        }
    }
}
