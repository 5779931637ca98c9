// Array work on numbers and objects, as Arrays.java (the script's arrays
// hold doubles; every integer stays below 2^53 so they are exact).
var n = typeof SIZE == "number" ? SIZE : 1;
var N = 20000;
var MOD = 1000000007;

function Cell(v) {
    this.v = v;
}

var longs = new Array(N);
var doubles = new Array(N);
var cells = new Array(N);
for (var i = 0; i < N; i++)
    cells[i] = new Cell(i);
var check = 0;
for (var r = 0; r < n; r++) {
    for (var i = 0; i < N; i++)
        longs[i] = i * 12345 + r;
    for (var i = 1; i < N; i++)
        longs[i] = (longs[i - 1] * 3 + longs[i]) % MOD;
    for (var i = 0; i < N; i++)
        doubles[i] = i * 0.5 + r;
    for (var i = 1; i < N; i++)
        doubles[i] = doubles[i] * 0.75 + doubles[i - 1] * 0.25;
    var total = 0;
    for (var i = 0; i < N; i++)
        total += doubles[i];
    for (var i = 0, j = N - 1; i < j; i++, j--) {
        var t = cells[i];
        cells[i] = cells[j];
        cells[j] = t;
    }
    var first = cells[0];
    for (var i = 0; i < N - 1; i++)
        cells[i] = cells[i + 1];
    cells[N - 1] = first;
    var weighted = 0;
    for (var i = 0; i < N; i++)
        weighted += cells[i].v * (i & 7);
    check = (check * 7 + longs[N - 1] + Math.floor(total) + weighted) % MOD;
}
print(check);
