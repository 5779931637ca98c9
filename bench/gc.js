// The collector under allocation: binary trees built and dropped again
// and again beside one long-lived tree, so most of what is allocated dies
// young while the live data stays the same.
// test: SIZE 1 prints 67109644
var n = typeof SIZE == "number" ? SIZE : 160;

function Node(left, right, value) {
    this.left = left;
    this.right = right;
    this.value = value;
}

function build(depth, value) {
    if (depth == 0)
        return new Node(null, null, value);
    return new Node(build(depth - 1, 2 * value), build(depth - 1, 2 * value + 1), value);
}

function check(tree) {
    if (tree.left == null)
        return tree.value & 7;
    return ((tree.value & 7) + check(tree.left) - check(tree.right)) & 0xffffff;
}

var keep = build(n < 12 ? n : 12, 1);
var sum = 0;
for (var r = 0; r < n; r++) {
    for (var depth = 4; depth <= 10; depth += 2) {
        var t = build(depth, r);
        sum = (sum + check(t) + depth) & 0x3fffffff;
        var strings = [];
        for (var i = 0; i < 50; i++)
            strings[i] = "s" + (r * 50 + i);
        sum = (sum + strings.join(",").length) & 0x3fffffff;
    }
}
print((sum + check(keep)) & 0x3fffffff);
