// Date arithmetic: dates made from their fields and from times, stepped a
// day and a month at a time, their fields read back and their differences
// taken in days; all in universal time, so no time zone enters.
// test: SIZE 1 prints 28526
var n = typeof SIZE == "number" ? SIZE : 400;

var DAY = 86400000;
var check = 0;
for (var r = 0; r < n; r++) {
    var start = Date.UTC(1990 + r % 20, r % 12, 1 + r % 28, 12, 0, 0);
    var d = new Date(start);
    for (var i = 0; i < 1000; i++) {
        d.setTime(d.getTime() + DAY);
        check += d.getUTCDay() + d.getUTCDate() + d.getUTCMonth();
        if (d.getUTCDate() == 1)
            check += d.getUTCFullYear() % 100;
    }
    var m = new Date(start);
    for (var k = 0; k < 200; k++) {
        m.setUTCMonth(m.getUTCMonth() + 1);
        var e = new Date(Date.UTC(m.getUTCFullYear(), m.getUTCMonth(), 1));
        check += Math.round((m.getTime() - e.getTime()) / DAY) + e.getUTCDay();
    }
    check += Math.round((d.getTime() - start) / DAY);
    check &= 0x3fffffff;
}
print(check);
