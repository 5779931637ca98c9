// jsregexp_cases.js: runs the "std" rows of jsregexp_cases.txt through
// Node.js's own RegExp and prints every row where Node.js disagrees with the
// table.  Usage: node jsregexp_cases.js jsregexp_cases.txt
'use strict';
const fs = require('fs');

// The table's one escape: %{XXXX} is a code unit in hexadecimal, %{} nothing.
const decode = (field) =>
  field.replace(/%\{([0-9A-Fa-f]*)\}/g, (_, hex) => (hex ? String.fromCharCode(parseInt(hex, 16)) : ''));

let rows = 0, disagreements = 0;
fs.readFileSync(process.argv[2], 'utf8').split('\n').forEach((line, i) => {
  if (line === '' || line.startsWith('#')) return;
  const [kind, pattern, flags, input, start, ...expect] = line.split('\t').map(decode);
  if (kind !== 'std') return;
  rows++;
  let got;
  try {
    const re = new RegExp(pattern, flags.replace(/[gm]/g, '') + (flags.includes('m') ? 'm' : '') + 'g');
    re.lastIndex = Number(start);
    const m = re.exec(input);
    if (!m) {
      got = ['-'];
    } else {
      // Groups that never took part are undefined; the engine gives "" for
      // them and leaves those after the last group that closed out.
      let last = m.length - 1;
      while (last > 0 && m[last] === undefined) last--;
      got = [String(m.index)];
      for (let k = 0; k <= last; k++) got.push(m[k] === undefined ? '' : m[k]);
    }
  } catch (e) {
    got = ['error: ' + e.message];
  }
  if (JSON.stringify(got) !== JSON.stringify(expect)) {
    disagreements++;
    console.log(`line ${i + 1}: /${pattern}/${flags} on ${JSON.stringify(input)} from ${start}: ` +
                `Node.js ${JSON.stringify(got)}, table ${JSON.stringify(expect)}`);
  }
});
console.log(`${rows} rows checked, ${disagreements} disagreements`);
process.exit(disagreements ? 1 : 0);
