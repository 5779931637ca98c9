// Closures: counters and adders made in a loop, functions composed from
// functions, each call reaching variables of the activation that made it.
// test: SIZE 1 prints 1580
var n = typeof SIZE == "number" ? SIZE : 9000;

function makeCounter(start) {
    var count = start;
    return function (step) {
        count = (count + step) & 0xffff;
        return count;
    };
}

function makeAdder(x) {
    return function (y) { return x + y; };
}

function compose(f, g) {
    return function (v) { return f(g(v)); };
}

var total = 0;
for (var i = 0; i < n; i++) {
    var counter = makeCounter(i);
    var addBoth = compose(makeAdder(i & 15), makeAdder(3));
    for (var j = 0; j < 20; j++)
        total = (total + counter(j) + addBoth(j)) & 0x3fffffff;
}
print(total);
