// versions.js: the language version changes what some code means.
//   tools/corvane js -v 100 examples/versions.js
//   tools/corvane js -v 120 examples/versions.js
// Under 1.2, == compares without converting its operands.
print("1 == '1' is", 1 == '1');

// Under 1.2, for-in gives the ids of numbered properties as numbers.
var list = {0: "zero", 1: "one"};
for (var i in list)
  print(typeof i, i, list[i]);

// Under 1.0 to 1.2 an assignment in a condition is taken as a test for
// equality (with a warning on stderr).
var n = 5;
if (n = 7) print("n is", n);
