// String building and searching: strings grown piece by piece (kept under
// the 65535 characters a string may hold), then searched with indexOf,
// lastIndexOf, charAt, charCodeAt and substring.
// test: SIZE 1 prints 1015639805
var n = typeof SIZE == "number" ? SIZE : 250;

var words = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"];
var hash = 0;
for (var r = 0; r < n; r++) {
    var text = "";
    for (var i = 0; i < 1500; i++)
        text += words[(i * 7 + r) % words.length] + (i % 10) + " ";
    var at = 0, found = 0;
    while ((at = text.indexOf("eta" + (r % 10), at)) >= 0) {
        found++;
        at += 3;
    }
    hash = (hash * 31 + found + text.length + text.lastIndexOf("alpha")) & 0x3fffffff;
    for (var k = 0; k < text.length; k += 37)
        hash = (hash * 7 + text.charCodeAt(k)) & 0x3fffffff;
    var upper = text.substring(100, 400).toUpperCase();
    if (upper.charAt(5) == text.charAt(105).toUpperCase())
        hash++;
}
print(hash);
