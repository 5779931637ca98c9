package tk;

import corvane.test.Sim;

/* What the test classes saw, one line per call, into the log the fixture
 * reads and clears (corvane.test.Sim's). */
public class Log {
    public static void add(String line) {
        Sim.log(line);
    }

    static String n(long value) {
        return Integer.toString((int) value);
    }

    static String n(int value) {
        return Integer.toString(value);
    }
}
