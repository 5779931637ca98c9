// Allocation with method calls through a small prototype hierarchy, as
// Shapes.java (the script has no interfaces: scaled is one more method).
var n = typeof SIZE == "number" ? SIZE : 1;

function Shape() {
}
Shape.prototype.scaled = function (k) {
    return this.area() * k * k + this.perimeter() * k;
};

function Rect(w, h) {
    this.w = w;
    this.h = h;
}
Rect.prototype = new Shape();
Rect.prototype.area = function () {
    return this.w * this.h;
};
Rect.prototype.perimeter = function () {
    return 2 * (this.w + this.h);
};

function Square(s) {
    this.w = s;
    this.h = s;
}
Square.prototype = new Rect(0, 0);
Square.prototype.perimeter = function () {
    return 4 * this.w;
};

function Circle(r) {
    this.r = r;
}
Circle.prototype = new Shape();
Circle.prototype.area = function () {
    return 3 * this.r * this.r;
};
Circle.prototype.perimeter = function () {
    return 6 * this.r;
};
Circle.prototype.scaled = function (k) {
    return this.area() * k * k;
};

function make(i) {
    switch (i % 3) {
    case 0:
        return new Rect(i % 17 + 1, i % 13 + 1);
    case 1:
        return new Square(i % 19 + 1);
    default:
        return new Circle(i % 23 + 1);
    }
}

var ring = new Array(256);
var sum = 0;
for (var r = 0; r < n; r++) {
    for (var i = 0; i < 1000; i++)
        ring[(i + r) & 255] = make(i + r);
    for (var i = 0; i < 256; i++) {
        var s = ring[i];
        sum = (sum + s.area() + s.perimeter() + s.scaled(i & 3)) & 0x3fffffff;
    }
}
print(sum);
