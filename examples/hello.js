// hello.js: the first script.  Run it with
//   tools/corvane js examples/hello.js
print("Hello from the script engine!");

function greet(name, times) {
  var text = "";
  for (var i = 0; i < times; i++)
    text += (i ? ", " : "") + "hello " + name;
  return text;
}
print(greet("world", 3));
