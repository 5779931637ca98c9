package tw;

/* The windows tests' lines go to the fixture's log. */
class Log {
    static void add(String line) {
        tk.Log.add(line);
    }

    static String n(int value) {
        return Integer.toString(value);
    }
}
