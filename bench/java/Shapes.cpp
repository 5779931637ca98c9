// Allocation with virtual calls through a small class hierarchy, as
// Shapes.java (the interface is a second, abstract base).
#include <cstdio>
#include <cstdlib>
#include <memory>

// Each round puts 1000 new shapes into a 256-slot ring, then adds up the area, perimeter and
// scaled size of those left. A slot's unique_ptr deletes the shape it held when the next one
// arrives. Shape builds scaled from area and perimeter, and Circle replaces it with the area term
// alone.
struct Scalable {
    // The ring deletes Rects, Squares and Circles through Shape pointers, which needs this
    // destructor to be virtual.
    virtual ~Scalable() = default;
    virtual int scaled(int k) const = 0;
};

struct Shape : Scalable {
    virtual int area() const = 0;
    virtual int perimeter() const = 0;
    int scaled(int k) const override { return area() * k * k + perimeter() * k; }
};

struct Rect : Shape {
    int w, h;
    Rect(int w_, int h_) : w(w_), h(h_) {}
    int area() const override { return w * h; }
    int perimeter() const override { return 2 * (w + h); }
};

struct Square : Rect {
    explicit Square(int s) : Rect(s, s) {}
    int perimeter() const override { return 4 * w; }
};

struct Circle : Shape {
    int r;
    explicit Circle(int r_) : r(r_) {}
    int area() const override { return 3 * r * r; }
    int perimeter() const override { return 6 * r; }
    int scaled(int k) const override { return area() * k * k; }
};

static Shape *make(int i)
{
    switch (i % 3) {
    case 0:
        return new Rect(i % 17 + 1, i % 13 + 1);
    case 1:
        return new Square(i % 19 + 1);
    default:
        return new Circle(i % 23 + 1);
    }
}

int main(int argc, char **argv)
{
    int n = argc > 1 ? std::atoi(argv[1]) : 1;
    std::unique_ptr<Shape> ring[256];
    int sum = 0;
    for (int r = 0; r < n; r++) {
        // Slots come round again after 256 shapes, so each is filled three or four times a round.
        for (int i = 0; i < 1000; i++)
            ring[(i + r) & 255].reset(make(i + r));
        for (int i = 0; i < 256; i++) {
            const Shape *s = ring[i].get();
            const Scalable *t = s;
            sum = (sum + s->area() + s->perimeter() + t->scaled(i & 3)) & 0x3fffffff;
        }
    }
    std::printf("%d\n", sum);
    return 0;
}
