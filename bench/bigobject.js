// One object with 100,000 named properties: defined under names made at
// run time, read back by name, updated, enumerated with for-in and half
// deleted.
// test: SIZE 1 prints 674523837
var n = typeof SIZE == "number" ? SIZE : 1;
var count = 100000;

var check = 0;
for (var r = 0; r < n; r++) {
    var o = {};
    for (var i = 0; i < count; i++)
        o["k" + i] = i ^ r;
    for (var i = 0; i < count; i += 3)
        check = (check + o["k" + i]) & 0x3fffffff;
    for (var i = 0; i < count; i += 5)
        o["k" + i] += 1;
    var seen = 0;
    for (var name in o) {
        seen++;
        check = (check + o[name] + name.length) & 0x3fffffff;
    }
    for (var i = 0; i < count; i += 2)
        delete o["k" + i];
    var left = 0;
    for (var name in o)
        left++;
    check = (check * 3 + seen + left) & 0x3fffffff;
}
print(check);
