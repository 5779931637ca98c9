// A sieve of Eratosthenes over an array made with its length
// (new Array(n + 1)) and filled from index 2, the shape a sieve written
// from the textbook takes: 100,000 numbers, the primes counted and summed.
// test: SIZE 1 prints 454506130
var n = typeof SIZE == "number" ? SIZE : 10;
var limit = 100000;

var check = 0;
for (var r = 0; r < n; r++) {
    var f = new Array(limit + 1);
    for (var i = 2; i <= limit; i++)
        f[i] = true;
    for (var i = 2; i * i <= limit; i++) {
        if (f[i]) {
            for (var j = i * i; j <= limit; j += i)
                f[j] = false;
        }
    }
    var primes = 0, sum = 0;
    for (var i = 2; i <= limit; i++) {
        if (f[i]) {
            primes++;
            sum = (sum + i) & 0x3fffffff;
        }
    }
    check = (check * 7 + primes + sum + r + f.length) & 0x3fffffff;
}
print(check);
