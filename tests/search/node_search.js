// The reference side of the search's differential test: the window's search over a bank,
// written with JavaScript's own engine. Reads the bank (UTF-8) from the file named by the first
// argument and one JSON string per line of standard input, the queries; for each query writes
// its rows, "number<TAB>question<TAB>answer" with the texts as JSON strings, and then
// "= <rows>", or "invalid" when the pattern is not one.
//
// The search pattern is the query spliced into a group of its own in the question group, as a
// text: exact for queries without back-references, which is all the test sends. JavaScript's
// "." does not take a carriage return, which every bank line has before its line feed, so the
// pattern's own runs are written [^\n]*; the query's "." never needs to take one, since a
// question never holds one.
'use strict';

const fs = require('fs');

const quote = require('../support/json_quote.js');

function search(bank, query) {
  let re;
  try {
    re = new RegExp('([^\\n]*(?:' + query + ')[^\\n]*\\?)([^\\n]*)\\n', 'gim');
  } catch (e) {
    return ['invalid'];
  }
  const out = [];
  // The listed questions' parts up to each of their own "?": a new question is skipped when a
  // listed one begins with it, and every question ends with "?".
  const parts = new Set();
  let number = 0;
  let m;
  while ((m = re.exec(bank)) !== null) {
    ++number;
    if (m[0].length === 0) {
      re.lastIndex++;
    }
    const question = m[1];
    const answer = m[m.length - 1];
    if (parts.has(question)) {
      continue;
    }
    for (let end = question.indexOf('?'); end >= 0; end = question.indexOf('?', end + 1)) {
      parts.add(question.slice(0, end + 1));
    }
    out.push(number + '\t' + quote(question) + '\t' + quote(answer));
  }
  out.push('= ' + (out.length));
  return out;
}

const bank = fs.readFileSync(process.argv[2], 'utf8');
const lines = [];
for (const line of fs.readFileSync(0, 'utf8').split('\n')) {
  if (line !== '') {
    lines.push(...search(bank, JSON.parse(line)));
  }
}
process.stdout.write(lines.map((l) => l + '\n').join(''));
