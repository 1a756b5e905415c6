// The reading of delimited lists: a list read a few characters at a time gives the same records
// and the same problems, on the same rows, as one read whole.
import { strict as assert } from 'node:assert';
import { test } from 'node:test';
import { readDelimited } from '../src/list.js';

const lists = [
  // Quoted fields with delimiters, quotes and line ends, a short row, a blank line.
  'API,Carter,Operator\n1,1200FNL 300FEL 10-C-23,"Smith, J."\n2,0450FSL1200FWL05 C34,"Jones ""the elder"""\n\n'
    + '3,"10-C-23\n1200FNL 300FEL",x\n4,short\n5,1200FNL 300FEL 10-C-23,"two\r\nlines"\n',
  // CR LF line ends and a byte-order mark; a quoted field over two lines and a short row far
  // into the list.
  '\ufeffid,carter\r\n' + Array.from({ length: 40 }, (_, i) => (i === 31 ? '31'
    : `${i},${i === 20 ? '"1200FNL\r\n300FEL 10-C-23"' : '1200FNL 300FEL 10-C-23'}`)).join('\r\n') + '\r\n',
];

test('a list read in small chunks reads as the whole list', async () => {
  for (const list of lists) {
    const whole = await readDelimited(list, ',', () => {}, 1 << 22);
    for (const chunkSize of [5, 16, 61]) {
      const fractions = [];
      const chunked = await readDelimited(list, ',', (fraction) => fractions.push(fraction), chunkSize);
      assert.deepEqual(chunked.header, whole.header, `chunks of ${chunkSize}`);
      assert.deepEqual(chunked.records, whole.records, `chunks of ${chunkSize}`);
      assert.deepEqual(chunked.problems, whole.problems, `chunks of ${chunkSize}`);
      assert.ok(fractions.length > 1 && fractions.at(-1) === 1, `progress in chunks of ${chunkSize}`);
    }
  }
});

test('problems stand on the rows they belong to', async () => {
  for (const chunkSize of [7, 1 << 22]) {
    const first = await readDelimited(lists[0], ',', () => {}, chunkSize);
    assert.deepEqual(first.records.map((r) => r[0]), ['1', '2', '3', '4', '5']);
    assert.deepEqual(first.records[2], ['3', '10-C-23\n1200FNL 300FEL', 'x']);
    assert.deepEqual(first.problems, [null, null, null, 'record has 2 fields, the header 3', null]);
    const second = await readDelimited(lists[1], ',', () => {}, chunkSize);
    assert.equal(second.records.length, 40);
    assert.deepEqual(second.records[20], ['20', '1200FNL\r\n300FEL 10-C-23']);
    assert.deepEqual(second.problems.flatMap((p, row) => (p === null ? [] : [[row, p]])),
      [[31, 'record has 1 field, the header 2']]);
  }
});

test('a quote inside a field that is not quoted is a character of it', async () => {
  const list = 'id\tcarter\n1\t1200FNL 300FEL 10-C-23 "x"\n2\tO"Neil\n3\t"a""b"\n';
  const { records, problems } = await readDelimited(list, '\t');
  assert.deepEqual(records, [['1', '1200FNL 300FEL 10-C-23 "x"'], ['2', 'O"Neil'], ['3', 'a"b']]);
  assert.deepEqual(problems, [null, null, null]);
});
