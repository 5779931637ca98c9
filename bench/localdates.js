// Dates in local time: dates built from their fields by the constructor,
// read back with the local getters and moved with a local setter.  The
// hours stay from 9 to 20, away from the changes of daylight saving, and the
// years within 1971 to 2030, so the sums are the same in every zone.
// test: SIZE 3 prints 6254
var n = typeof SIZE == "number" ? SIZE : 100000;

var check = 0;
for (var i = 0; i < n; i++) {
    var d = new Date(1971 + i % 60, i % 12, 1 + i % 28, 9 + i % 12, i % 60, i * 7 % 60);
    check += d.getFullYear() + d.getMonth() * 3 + d.getDate() * 5 + d.getDay() * 7 +
             d.getHours() + d.getMinutes() + d.getSeconds();
    d.setDate(d.getDate() + 3);
    check += d.getDate() + d.getDay() * 11 + d.getMonth() + d.getHours();
    check &= 0x3fffffff;
}
print(check);
