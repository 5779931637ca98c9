// One array of COUNT elements (100,000 unless given), built by assignment
// at its end: a string, a fraction and a small object in turn, so every
// element is a thing the collector marks.  tools/bench --scale runs it at
// two sizes to show the cost growing with the work.
var count = typeof COUNT == "number" ? COUNT : 100000;

var a = [];
for (var i = 0; i < count; i++) {
    var k = i % 3;
    a[i] = k == 0 ? "e" + i : k == 1 ? i / 4 : {v: i};
}
var check = 0;
for (var i = 0; i + 2 < count; i += 3)
    check = (check + a[i].length + a[i + 1] * 4 + a[i + 2].v) & 0x3fffffff;
print(check + a.length);
