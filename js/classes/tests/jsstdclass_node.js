// jsstdclass_node.js: runs the "// standard" cases of the String and Array
// script tables through Node.js and prints every case whose output differs
// from the table's.  Usage: node jsstdclass_node.js TABLE...
//
// A case is what the shell-table runner reads (jsshell_test.cpp): "=== name",
// the script, "--- out" and the expected lines.  The script runs in a fresh
// context whose print writes its arguments' string forms one space apart;
// a result other than undefined is printed last, as `corvane js` does.
'use strict';
const fs = require('fs');
const vm = require('vm');

function readCases(path) {
  const cases = [];
  let block = null;
  fs.readFileSync(path, 'utf8').split('\n').forEach((text, i) => {
    if (text.startsWith('=== ')) {
      cases.push({name: text.slice(4), line: i + 1, script: [], out: [], versions: false});
      block = cases[cases.length - 1].script;
    } else if (!cases.length) {
      return;
    } else if (text.startsWith('@ ') && !cases[cases.length - 1].script.length) {
      if (text.startsWith('@ versions'))
        cases[cases.length - 1].versions = true;
    } else if (text === '--- out') {
      block = cases[cases.length - 1].out;
    } else if (text.startsWith('--- ')) {
      block = null;
    } else if (block) {
      block.push(text);
    }
  });
  return cases;
}

let checked = 0, disagreements = 0;
for (const path of process.argv.slice(2)) {
  for (const c of readCases(path)) {
    if (c.script[0] !== '// standard' || c.versions) continue;
    checked++;
    const lines = [];
    const print = (...args) => { lines.push(args.map(String).join(' ')); };
    let got;
    try {
      const result = vm.runInNewContext(c.script.join('\n'), {print});
      if (result !== undefined) lines.push(String(result));
      got = lines.join('\n');
    } catch (e) {
      got = 'threw ' + e;
    }
    while (c.out.length && c.out[c.out.length - 1] === '') c.out.pop();
    const want = c.out.join('\n');
    if (got !== want) {
      disagreements++;
      console.log(`${path}:${c.line}: ${c.name}\n  table: ${JSON.stringify(want)}\n  node:  ${JSON.stringify(got)}`);
    }
  }
}
console.log(`${checked} cases, ${disagreements} disagreements`);
process.exit(disagreements ? 1 : 0);
