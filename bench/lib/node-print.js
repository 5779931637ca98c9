// Preloaded into Node.js (node -r) by tools/bench: the print function that
// the other engines' shells define, its arguments one space apart.
globalThis.print = function () {
    console.log(Array.prototype.join.call(arguments, " "));
};
