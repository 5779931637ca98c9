// Loads the class Once (which says so when initialised and keeps no
// static fields), drops it, collects, and loads it again: a collected
// class is initialised a second time, a kept one is not.
public class Unload {
    static void load() throws ClassNotFoundException {
        Class.forName("Once");
    }

    public static void main(String[] args) throws ClassNotFoundException {
        load();
        for (int i = 0; i < 3; i++) Runtime.getRuntime().gc();
        load();
    }
}

class Once {
    static {
        System.out.println("Once initialised");
    }
}
