// Array filling and sorting: arrays filled from a linear congruential
// generator and sorted with a comparison function and as strings, a small
// sieve of Eratosthenes (bigarray.js and sieve.js take 100,000 elements),
// and the push, pop, reverse and join methods.
// test: SIZE 1 prints 781819135
var n = typeof SIZE == "number" ? SIZE : 25;

var seed = 42;
function next() {
    seed = (seed * 214013 + 2531011) & 0x3fffffff;
    return seed >> 8;
}

var check = 0;
for (var r = 0; r < n; r++) {
    var a = [];
    for (var i = 0; i < 3000; i++)
        a[i] = next() % 100000;
    a.sort(function (x, y) { return x - y; });
    for (var i = 1; i < a.length; i += 97)
        check = (check * 3 + a[i] - a[i - 1]) & 0x3fffffff;

    var b = [];
    for (var i = 0; i < 500; i++)
        b.push(next() % 1000);
    b.sort();
    b.reverse();
    check = (check + b[0] + b[b.length - 1] + b.join("").length) & 0x3fffffff;
    while (b.length > 250)
        check = (check + b.pop()) & 0x3fffffff;

    var sieve = [];
    for (var i = 2; i < 7000; i++)
        sieve[i] = true;
    var primes = 0;
    for (var i = 2; i < 7000; i++) {
        if (sieve[i]) {
            primes++;
            for (var j = i + i; j < 7000; j += i)
                sieve[j] = false;
        }
    }
    check = (check + primes) & 0x3fffffff;
}
print(check);
