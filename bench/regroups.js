// Regular expressions with groups on short strings: exec of a pattern with
// three groups over short lines, and replace with a fresh global RegExp
// made for every line.
// test: SIZE 3 prints 23781
var n = typeof SIZE == "number" ? SIZE : 3000;

var names = ["ann", "bob", "carl", "dora", "ed", "fay", "gus", "hal"];
var hosts = ["mail", "web", "post", "box", "example"];
var lines = [];
for (var i = 0; i < 60; i++) {
    lines[i] = (i % 7 ? "" : "to ") + names[i % 8] + "@" + hosts[i % 5] +
               (i % 3 ? ".com" : ".org") + (i % 11 ? "" : ".net");
}

var mail = /([a-z]+)@([a-z]+)\.(com|org)/;
var check = 0;
for (var r = 0; r < n; r++) {
    for (var i = 0; i < lines.length; i++) {
        var line = lines[i];
        var m = mail.exec(line);
        if (m)
            check += m[1].length * 3 + m[2].length + m[3].charCodeAt(0) + m.index;
        check += line.replace(new RegExp("o", "g"), "00").length;
    }
    check &= 0x3fffffff;
}
print(check);
