package it;

/** Interface dispatch: classes that list the interfaces at different
 * positions of their interface tables, so one call site meets each. */
public class Shapes {
    static int area(Area a) { return a.area(); }

    static int mixed(int n) {
        Area[] all = { new Square(3), new Circle(2), new Square(4), new Both(5) };
        int sum = 0;
        for (int i = 0; i < n; i++) sum += area(all[i % all.length]);
        return sum;
    }

    static int nullReceiver() { return area(null); }
    static int notImplemented() { Area a = (Area) (Object) new Partial(); return a.area(); }
}

interface Area { int area(); }
interface Named { int name(); }
interface Extra { void extra(); }

class Square implements Area {
    int s;
    Square(int s) { this.s = s; }
    public int area() { return s * s; }
}

class Circle implements Named, Area {
    int r;
    Circle(int r) { this.r = r; }
    public int name() { return 7; }
    public int area() { return 3 * r * r; }
}

class Both extends Circle implements Extra {
    Both(int r) { super(r); }
    public void extra() { }
    public int area() { return 1000 + r; }
}

class Partial {
}
