// Scripts reaching Java: run with `corvane js --java examples/java.js`.
// Classes are named through package objects; a Java string's methods run
// in Java and its characters come back as a script string.
var greeting = new java.lang.String("hello from Java");
print(greeting.toUpperCase(), greeting.length());

// Java arrays show their length and elements; a StringBuffer collects.
var buffer = new java.lang.StringBuffer();
var digits = java.lang.reflect.Array.newInstance(java.lang.Integer.TYPE, 5);
for (var i = 0; i < digits.length; i++) digits[i] = i * i;
for (var i = 0; i < digits.length; i++) buffer.append(digits[i]).append(" ");
print(buffer.toString());

// The largest int is outside the script integers: it reads as a number.
print(java.lang.Integer.MAX_VALUE + 1);

// A script object given to Java is held there as its JSObject and comes
// back as the same script object.
var page = {title: "a page"};
var v = new java.util.Vector();
v.addElement(page);
print(v.elementAt(0) === page, v.size());
