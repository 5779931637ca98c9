// Recursive Fibonacci, as Fib.java.
var n = typeof SIZE == "number" ? SIZE : 1;

function fib(k) {
    return k < 2 ? k : fib(k - 1) + fib(k - 2);
}

var sum = 0;
for (var r = 0; r < n; r++)
    sum = (sum * 3 + fib(18 + r % 3)) & 0x3fffffff;
print(sum);
