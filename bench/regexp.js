// Regular expressions: patterns with classes, groups, alternatives and
// repetition run over lines of a log with test, exec, match and replace.
var n = typeof SIZE == "number" ? SIZE : 200;

var lines = [];
for (var i = 0; i < 200; i++) {
    lines[i] = "2024-0" + (i % 9 + 1) + "-1" + (i % 10) + " host" + (i % 13) +
               " GET /page/" + i + ".html " + (i % 4 ? "200" : "404") + " " + (i * 37 % 5000) +
               " user" + (i % 6) + "@example.org";
}

var date = /^(\d{4})-(\d\d)-(\d\d) /;
var request = /(GET|POST) (\/[a-z]+\/(\d+)\.html) (\d{3})/;
var mail = /[a-z]+\d*@[a-z]+\.(org|com|net)/;
var digits = /\d+/g;

var check = 0;
for (var r = 0; r < n; r++) {
    for (var i = 0; i < lines.length; i++) {
        var line = lines[i];
        var d = date.exec(line);
        if (d)
            check += parseInt(d[2], 10) + parseInt(d[3], 10);
        var q = request.exec(line);
        if (q && q[4] == "404")
            check += q[2].length + parseInt(q[3], 10);
        if (mail.test(line))
            check++;
        var nums = line.match(digits);
        check += nums.length;
        check += line.replace(digits, "#").length;
    }
    check &= 0x3fffffff;
}
print(check);
