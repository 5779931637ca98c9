// objects.js: objects, their source form and for-in.
//   tools/corvane js examples/objects.js
var point = {x: 3, y: 4};
point.length = function () { return this.x * this.x + this.y * this.y; };
print("squared length:", point.length());

// Every enumerable property, in the order they were made.
for (var name in point)
  print("property", name);

// toSource writes an object as an initialiser; an object met twice gets a
// sharp number (#1= where it is first written, #1# after).
var shared = {tag: "shared"};
var pair = {left: shared, right: shared};
print(pair.toSource());

var ring = {name: "ring"};
ring.self = ring;
print(ring.toSource());
