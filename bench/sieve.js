// A sieve of Eratosthenes over 100,000 numbers in one array (far past the
// 7168 properties an object once held), counting the primes and summing
// the gaps between them.
// test: SIZE 1 prints 1669465
var n = typeof SIZE == "number" ? SIZE : 2;
var limit = 100000;

var check = 0;
for (var r = 0; r < n; r++) {
    var sieve = [];
    for (var i = 2; i <= limit; i++)
        sieve[i] = true;
    for (var i = 2; i * i <= limit; i++) {
        if (sieve[i]) {
            for (var j = i * i; j <= limit; j += i)
                sieve[j] = false;
        }
    }
    var primes = 0, last = 2, gaps = 0;
    for (var i = 2; i <= limit; i++) {
        if (sieve[i]) {
            primes++;
            gaps = (gaps + (i - last) * (i - last)) & 0x3fffffff;
            last = i;
        }
    }
    check = (check * 7 + primes + gaps + r) & 0x3fffffff;
}
print(check);
