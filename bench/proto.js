// Property access through prototypes: objects of a three-level constructor
// chain read fields and call methods found one, two and three links up.
// test: SIZE 1 prints 3680
var n = typeof SIZE == "number" ? SIZE : 4000;

function Shape() {}
Shape.prototype.sides = 0;
Shape.prototype.scale = 2;
Shape.prototype.area = function () { return this.w * this.h; };

function Rect(w, h) { this.w = w; this.h = h; }
Rect.prototype = new Shape();
Rect.prototype.sides = 4;
Rect.prototype.perimeter = function () { return 2 * (this.w + this.h); };

function Square(s) { this.w = s; this.h = s; }
Square.prototype = new Rect(0, 0);
Square.prototype.kind = 1;

var shapes = [];
for (var i = 0; i < 100; i++)
    shapes[i] = i % 2 ? new Square(i % 7 + 1) : new Rect(i % 5 + 1, i % 3 + 2);

var sum = 0;
for (var r = 0; r < n; r++) {
    for (var j = 0; j < shapes.length; j++) {
        var s = shapes[j];
        sum += s.area() + s.perimeter() + s.sides * s.scale;
        if (s.kind)
            sum += s.kind;
    }
    sum &= 0x3fffffff;
}
print(sum);
