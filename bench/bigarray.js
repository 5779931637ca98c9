// One array of 100,000 elements, past the old 7168-property ceiling:
// filled from a linear congruential generator, read back in strides,
// updated in place, reversed, sorted in the default (string) order and
// joined in part.
// test: SIZE 1 prints 46633128
var n = typeof SIZE == "number" ? SIZE : 1;
var length = 100000;

var check = 0, seed = 7;
for (var r = 0; r < n; r++) {
    var a = [];
    for (var i = 0; i < length; i++) {
        seed = (seed * 69069 + 1) & 0xfffffff;
        a[i] = seed % 1000000;
    }
    for (var step = 1; step < 64; step += 7)
        for (var i = 0; i < length; i += step)
            check = (check + a[i]) & 0x3fffffff;
    for (var i = 0; i < length; i += 3)
        a[i] = (a[i] + r) % 1000000;
    a.reverse();
    a.sort();
    for (var i = 0; i < length; i += 101)
        check = (check * 3 + a[i]) & 0x3fffffff;
    check = (check + a.length + a.slice(0, 100).join("").length) & 0x3fffffff;
}
print(check);
