// One array of 1,000,000 elements built by assignment at its end, every
// other one a fraction (a double on the heap), summed back in order and in
// strides: ten times the bigarray benchmark's size.
// Here SIZE, when given, is the length.
// test: SIZE 50000 prints 100013458
var n = 1;
var length = typeof SIZE == "number" ? SIZE : 1000000;

var check = 0, seed = 5;
for (var r = 0; r < n; r++) {
    var a = [];
    for (var i = 0; i < length; i++) {
        seed = (seed * 69069 + 1) & 0xfffffff;
        a[i] = i & 1 ? seed % 1000 : (seed % 1000) / 4;
    }
    var sum = 0;
    for (var i = 0; i < length; i++)
        sum = (sum + a[i] * 4) & 0x3fffffff;
    for (var i = 0; i < length; i += 1009)
        check = (check * 3 + a[i] * 4) & 0x3fffffff;
    check = (check + sum + a.length + r) & 0x3fffffff;
}
print(check);
