// for-in over many properties: objects of 300 named and numbered
// properties enumerated whole, their values summed and their names
// measured; the sums do not depend on the order of enumeration.
// test: SIZE 1 prints 49390
var n = typeof SIZE == "number" ? SIZE : 3000;

var objects = [];
for (var k = 0; k < 4; k++) {
    var o = {};
    for (var i = 0; i < 300; i++)
        o[(i % 2 ? "name" : "key") + i + "_" + k] = i * (k + 1);
    objects[k] = o;
}

var check = 0;
for (var r = 0; r < n; r++) {
    var o = objects[r % objects.length];
    var count = 0, lengths = 0;
    for (var p in o) {
        count++;
        lengths += p.length;
        check += o[p];
    }
    check = (check + count * 7 + lengths) & 0x3fffffff;
}
print(check);
