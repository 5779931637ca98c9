// Exceptions through several frames, as Throws.java.  JavaScript 1.3 has
// no throw: the thrown value is an object each frame hands up unchanged
// and the frame that "catches" it tests for, so the unwinding is done by
// the frames themselves.
var n = typeof SIZE == "number" ? SIZE : 1;

function BenchException(code) {
    this.code = code;
}

function leaf(i) {
    if (i % 3 == 0)
        return new BenchException(i);
    return i;
}

function inner(i) {
    var v = leaf(i);
    if (typeof v == "object")
        return v;
    return v + 1;
}

function middle(i) {
    var v = inner(i);
    if (typeof v == "object") {
        if ((v.code & 1) == 0)
            return v;
        return v.code % 7;
    }
    return v * 2;
}

function outer(i) {
    var v = middle(i);
    if (typeof v == "object")
        return v;
    return v + 3;
}

var sum = 0;
for (var r = 0; r < n; r++) {
    for (var i = 0; i < 1000; i++) {
        var v = outer(i + r);
        if (typeof v == "object")
            sum = (sum * 3 + v.code) & 0x3fffffff;
        else
            sum = (sum + v) & 0x3fffffff;
    }
}
print(sum);
