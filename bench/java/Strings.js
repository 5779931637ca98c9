// String building and searching, as Strings.java (the script builds by
// concatenation and copies the characters through an array of codes).
var n = typeof SIZE == "number" ? SIZE : 1;

function hash(s) {
    var h = 0;
    for (var i = 0; i < s.length; i++)
        h = (h * 31 + s.charCodeAt(i)) & 0x3fffffff;
    return h;
}

function arraycopy(src, from, dst, to, count) {
    if (src == dst && from < to) {
        for (var i = count - 1; i >= 0; i--)
            dst[to + i] = src[from + i];
    } else {
        for (var i = 0; i < count; i++)
            dst[to + i] = src[from + i];
    }
}

var check = 0;
for (var r = 0; r < n; r++) {
    var text = "";
    for (var i = 0; i < 2000; i++)
        text += "w" + (i * 7 + r) % 101 + " ";
    var found = 0;
    for (var k = 0; k < 101; k += 5) {
        var word = "w" + k + " ";
        var at = text.indexOf(word);
        while (at >= 0) {
            found = (found + at + text.substring(at, at + word.length).charCodeAt(1)) & 0x3fffffff;
            at = text.indexOf(word, at + 1);
        }
    }
    var chars = new Array(text.length);
    for (var i = 0; i < text.length; i++)
        chars[i] = text.charCodeAt(i);
    var half = chars.length >> 1;
    arraycopy(chars, 0, chars, half, chars.length - half);
    arraycopy(chars, 3, chars, 0, half);
    var moved = "";
    for (var i = 0; i < chars.length; i++)
        moved += String.fromCharCode(chars[i]);
    check = (check * 5 + found + hash(moved) + moved.lastIndexOf("w") + text.length) & 0x3fffffff;
}
print(check);
