// One object with COUNT named properties (100,000 unless given), defined
// under names made at run time and read back by name.  tools/bench --scale
// runs it at two sizes to show the cost growing with the work.
var count = typeof COUNT == "number" ? COUNT : 100000;

var o = {};
for (var i = 0; i < count; i++)
    o["k" + i] = i;
var check = 0;
for (var i = 0; i < count; i += 7)
    check = (check + o["k" + i]) & 0x3fffffff;
print(check);
