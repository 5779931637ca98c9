// Sorting 20,000 numbers with a comparator function, each comparison a
// call from the sort into script, then slice, reverse and join on the
// sorted array (a slice of 4,000, whose text stays below the 32,767
// characters a string holds).
// test: SIZE 1 prints 1073733796
var n = typeof SIZE == "number" ? SIZE : 10;
var count = 20000;

var check = 0, seed = 11;
for (var r = 0; r < n; r++) {
    var a = [];
    for (var i = 0; i < count; i++) {
        seed = (seed * 69069 + 1) & 0xfffffff;
        a[i] = seed % 100000 - 50000;
    }
    a.sort(function (x, y) { return x - y; });
    var b = a.slice(count >> 1, (count >> 1) + 4000);
    b.reverse();
    var text = b.join(",");
    check = (check * 7 + text.length + a[0] + a[count - 1] + b[0] + a[(r * 97) % count]) &
            0x3fffffff;
}
print(check);
