// Integer loops: nested counting loops with remainders, shifts, masks and
// comparisons, every value staying a small integer.
// test: SIZE 1 prints 180
var n = typeof SIZE == "number" ? SIZE : 700;

var total = 0;
for (var a = 1; a <= n; a++) {
    for (var b = 1; b <= 200; b++) {
        var x = a, y = b;
        while (y != 0) {
            var t = x % y;
            x = y;
            y = t;
        }
        total += x;
        total ^= (a << 3) + (b >> 1);
        total &= 0xfffffff;
    }
}
print(total);
