// Allocation with virtual and interface calls through a small class
// hierarchy: every round makes 1,000 shapes into a ring of 256 (the rest
// is garbage for the collector), then asks each live one its area and
// perimeter (invokevirtual) and its scaled size (invokeinterface).
// bench: size 500; test: size 4 prints 1220634
interface Scalable {
    int scaled(int k);
}

abstract class Shape implements Scalable {
    abstract int area();

    abstract int perimeter();

    public int scaled(int k) {
        return area() * k * k + perimeter() * k;
    }
}

class Rect extends Shape {
    int w, h;

    Rect(int w, int h) {
        this.w = w;
        this.h = h;
    }

    int area() {
        return w * h;
    }

    int perimeter() {
        return 2 * (w + h);
    }
}

class Square extends Rect {
    Square(int s) {
        super(s, s);
    }

    int perimeter() {
        return 4 * w;
    }
}

class Circle extends Shape {
    int r;

    Circle(int r) {
        this.r = r;
    }

    int area() {
        return 3 * r * r;
    }

    int perimeter() {
        return 6 * r;
    }

    public int scaled(int k) {
        return area() * k * k;
    }
}

public class Shapes {
    static Shape make(int i) {
        switch (i % 3) {
        case 0:
            return new Rect(i % 17 + 1, i % 13 + 1);
        case 1:
            return new Square(i % 19 + 1);
        default:
            return new Circle(i % 23 + 1);
        }
    }

    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 1;
        Shape[] ring = new Shape[256];
        int sum = 0;
        for (int r = 0; r < n; r++) {
            for (int i = 0; i < 1000; i++)
                ring[(i + r) & 255] = make(i + r);
            for (int i = 0; i < 256; i++) {
                Shape s = ring[i];
                Scalable t = s;
                sum = (sum + s.area() + s.perimeter() + t.scaled(i & 3)) & 0x3fffffff;
            }
        }
        System.out.println(sum);
    }
}
