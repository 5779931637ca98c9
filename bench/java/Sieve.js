// A sieve of Eratosthenes, as Sieve.java.
var n = typeof SIZE == "number" ? SIZE : 1;
var LIMIT = 200000;

var check = 0;
for (var r = 0; r < n; r++) {
    var sieve = new Array(LIMIT + 1);
    sieve[0] = sieve[1] = 0;
    for (var i = 2; i <= LIMIT; i++)
        sieve[i] = 1;
    for (var i = 2; i * i <= LIMIT; i++) {
        if (sieve[i] != 0) {
            for (var j = i * i; j <= LIMIT; j += i)
                sieve[j] = 0;
        }
    }
    var primes = 0, last = 2, gaps = 0;
    for (var i = 2; i <= LIMIT; i++) {
        if (sieve[i] != 0) {
            primes++;
            gaps = (gaps + (i - last) * (i - last)) & 0x3fffffff;
            last = i;
        }
    }
    check = (check * 7 + primes + gaps + r) & 0x3fffffff;
}
print(check);
