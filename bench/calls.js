// Recursion and calls: doubly recursive fib, a function of many arguments
// and calls through an object's method.  This engine stops at 30 nested
// activations, so no recursion here goes deeper than 19.
// test: SIZE 1 prints 979801504
var n = typeof SIZE == "number" ? SIZE : 300;

function fib(k) {
    return k < 2 ? k : fib(k - 1) + fib(k - 2);
}

function mix(a, b, c, d, e) {
    return (a * 3 + b * 5 + c * 7 + d * 11 + e) & 0x3fffffff;
}

function Counter() {
    this.total = 0;
}
Counter.prototype.add = function (v) {
    this.total = (this.total + v) & 0x3fffffff;
    return this;
};

var sum = 0;
var counter = new Counter();
for (var round = 0; round < n; round++) {
    sum = (sum + fib(18)) & 0x3fffffff;
    for (var i = 0; i < 500; i++) {
        sum = mix(sum, i, round, i + round, 1);
        counter.add(i).add(sum & 255);
    }
}
print((sum + counter.total) & 0x3fffffff);
