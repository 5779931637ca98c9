// Tables with number keys, as Tables.java: an object's properties for the
// Hashtable (with its count kept by hand) and an array for the Vector.
var n = typeof SIZE == "number" ? SIZE : 1;

var sum = 0;
for (var r = 0; r < n; r++) {
    var table = {};
    var count = 0;
    var keys = [];
    for (var i = 0; i < 4000; i++) {
        var key = (i * 7919 + r) % 3001;
        if (table[key] === undefined) {
            keys[keys.length] = key;
            count++;
        }
        table[key] = i;
    }
    for (var j = 0; j < keys.length; j++) {
        var key = keys[j];
        sum = (sum * 31 + table[key] + key) & 0x3fffffff;
    }
    for (var j = 0; j < keys.length; j += 3) {
        delete table[keys[j]];
        count--;
    }
    sum = (sum + count) & 0x3fffffff;
}
print(sum);
