// The WebAssembly engine against the native one, bit for bit, on random Carter texts and points.
// CARTER_ENGINE_VALUES names the native program built from engine_values.cpp; CARTER_SITE the
// built site folder.
import { execFileSync } from 'node:child_process';
import { strict as assert } from 'node:assert';
import { test } from 'node:test';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const site = resolve(process.env.CARTER_SITE ?? '../build/web/site');
const native = process.env.CARTER_ENGINE_VALUES;
const { default: loadCarter } = await import(pathToFileURL(`${site}/carter.mjs`).href);
const carter = await loadCarter();
const Count = 100000;

// A small deterministic generator, so that a failure can be repeated.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function bits(value) {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, value);
  return view.getBigUint64(0).toString(16).padStart(16, '0');
}

function run(mode, lines) {
  return execFileSync(native, [mode], { input: lines.join('\n') + '\n', maxBuffer: 1 << 28 })
    .toString().split('\n').slice(0, lines.length);
}

test('Carter texts give the native engine\'s points and messages', { skip: !native }, () => {
  const next = random(21);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const letters = carter.rowLetters;
  const texts = [];
  for (let i = 0; i < Count; ++i) {
    const ns = `${Math.floor(next() * 7000)}${pick(['FNL', 'FSL', ' FNL', 'N', 'fsl'])}`;
    const ew = `${Math.floor(next() * 6000)}${pick(['FEL', 'FWL', ' FEL', 'W', 'fwl'])}`;
    const section = `${Math.floor(next() * 27)}${pick(['-', ' ', ''])}${pick(letters)}${pick(['-', ' ', ''])}${Math.floor(next() * 95)}`;
    const form = next();
    let text = form < 0.45 ? `${ns} ${ew} ${section}` : form < 0.9 ? `${section} ${ns} ${ew}` : `${ns}${pick(['x', ' ', ''])}${section}`;
    if (next() < 0.05) text = text.slice(0, Math.floor(next() * text.length));
    if (next() < 0.03) text += pick([' REMARK', '.5', '\t']);
    texts.push(text);
  }
  const expected = run('latlong', texts);
  const { latitudes, longitudes, errors } = carter.toLatLongMany(texts);
  for (let i = 0; i < Count; ++i) {
    const got = errors[i] === null ? `${bits(latitudes[i])} ${bits(longitudes[i])}` : `! ${errors[i]}`;
    assert.equal(got, expected[i], texts[i]);
  }
});

test('points give the native engine\'s Carter texts and messages', { skip: !native }, () => {
  const next = random(17);
  const latitudes = new Float64Array(Count);
  const longitudes = new Float64Array(Count);
  for (let i = 0; i < Count; ++i) {
    latitudes[i] = 36.4 + next() * 2.9;
    longitudes[i] = (next() < 0.9 ? -1 : 1) * (81.8 + next() * 7.9);
  }
  const expected = run('carter', Array.from(latitudes, (lat, i) => `${bits(lat)} ${bits(longitudes[i])}`));
  const { texts, errors } = carter.toCarterMany(latitudes, longitudes);
  for (let i = 0; i < Count; ++i) {
    assert.equal(errors[i] === null ? texts[i] : `! ${errors[i]}`, expected[i], `${latitudes[i]} ${longitudes[i]}`);
  }
});

test('angle texts, reals and degrees-minutes-seconds, give the native engine\'s values and messages', { skip: !native }, () => {
  const next = random(19);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const digits = (count) => Array.from({ length: count }, () => Math.floor(next() * 10)).join('');
  const forms = [
    // Reals: short, long (more digits than a double holds, read by the slow path), exponents.
    () => `${pick(['', '-', '+', ' '])}${digits(1 + Math.floor(next() * 3))}.${digits(Math.floor(next() * 9))}`,
    () => `${pick(['', '-'])}${digits(2)}.${digits(16 + Math.floor(next() * 30))}`,
    () => `${digits(1 + Math.floor(next() * 20))}${pick(['e', 'E'])}${pick(['', '-', '+'])}${Math.floor(next() * 80)}`,
    () => `0.${'0'.repeat(Math.floor(next() * 40))}${digits(20)}e-${Math.floor(next() * 64)}`,
    // Degrees, minutes and seconds, some minutes or seconds out of range.
    () => `${pick(['', '-'])}${Math.floor(next() * 90)}${pick([' ', 'd', 'D', ','])}${Math.floor(next() * 62)}${pick([' ', 'm', "M", ','])}${(next() * 62).toFixed(Math.floor(next() * 4))}${pick(['', 's', 'S'])}`,
    () => `${Math.floor(next() * 90)} ${(next() * 61).toFixed(2)}`,
    () => `${Math.floor(next() * 90)}d${Math.floor(next() * 60)}m${Math.floor(next() * 60)}s${pick(['', ' extra'])}`,
    // As people and spreadsheets write them: signs, colons, no-break spaces, hemisphere letters,
    // decimal commas.
    () => `${pick(['', 'N', 'W', 'E', 'S', 'n'])}${Math.floor(next() * 90)}${pick(['°', ':', '\u00a0', ' ', '° '])}${Math.floor(next() * 62)}${pick(["'", '′', ':', ' '])}${(next() * 62).toFixed(Math.floor(next() * 3))}${pick(['"', '″', "''", ''])}${pick(['', 'N', ' W', 'E', 's', ' extra'])}`,
    () => `${pick(['', '-'])}${Math.floor(next() * 90)},${digits(1 + Math.floor(next() * 6))}${pick(['', 'W', ' N', ',5'])}`,
    // Not angles.
    () => pick(['', ' ', 'N37', '37.5 ', '37,5,5,5', '--5', '1e', '.', 'abc', '37°30\'', '-37N', 'NW37', '37°°30']),
  ];
  // Each text read as a latitude or a longitude, with commas decimal or not.
  const kinds = ['a0', 'a1', 'o0', 'o1'];
  const texts = Array.from({ length: Count }, () => [pick(kinds), pick(forms)()]);
  const expected = run('angle', texts.map(([kind, text]) => `${kind} ${text}`));
  const got = new Array(Count);
  for (const kind of kinds) {
    const rows = texts.flatMap(([k], i) => (k === kind ? [i] : []));
    const { values, errors } = carter.parseAngleMany(rows.map((i) => texts[i][1]),
      { longitude: kind[0] === 'o', decimalComma: kind[1] === '1' });
    rows.forEach((row, i) => { got[row] = errors[i] === null ? bits(values[i]) : `! ${errors[i]}`; });
  }
  for (let i = 0; i < Count; ++i) assert.equal(got[i], expected[i], JSON.stringify(texts[i]));
});

test('numbers are written as the native engine writes them, halves and signs of zero too', { skip: !native }, () => {
  const next = random(23);
  const view = new DataView(new ArrayBuffer(8));
  const values = [];
  const decimals = [];
  for (let i = 0; i < Count; ++i) {
    const form = next();
    let value;
    if (form < 0.3) {
      // Near a half of the last decimal written: the exact value decides.
      value = (Math.floor(next() * 2e8) + 0.5) / 1e6 * (next() < 0.5 ? -1 : 1);
    } else if (form < 0.4) {
      value = -next() * 1e-6;  // negative, rounding to zero
    } else if (form < 0.5) {
      view.setBigUint64(0, BigInt(Math.floor(next() * 2 ** 32)) << 32n | BigInt(Math.floor(next() * 2 ** 32)));
      value = view.getFloat64(0);  // any bits: huge, tiny, subnormal, NaN
    } else {
      value = (36 + next() * 4) * (next() < 0.5 ? -1 : 1);
    }
    values.push(value);
    decimals.push(form < 0.8 ? 6 : Math.floor(next() * 22) - 2);
  }
  values.push(0, -0, Infinity, -Infinity, NaN, 36.0000005, -36.0000005, 2 ** 63, Number.MAX_VALUE);
  while (decimals.length < values.length) decimals.push(6);
  const lines = values.map((value, i) => `${bits(value)} ${decimals[i]}`);
  const expected = run('degrees', lines);
  for (let i = 0; i < values.length; ++i) {
    // NaN rows are written '' by the column call, so each number goes by itself here.
    if (Number.isNaN(values[i])) continue;
    assert.equal(carter.formatDegrees(values[i], decimals[i]), expected[i], lines[i]);
  }
  const sixes = values.filter((value, i) => decimals[i] === 6 && !Number.isNaN(value));
  const many = carter.formatDegreesMany(sixes);
  const single = sixes.map((value) => carter.formatDegrees(value));
  assert.deepEqual(many, single);
});

test('single calls throw CarterError with the code\'s name and the message', () => {
  const cases = [
    ['1200FNL 300FNL 10-C-23', 'EastWestMissing', 'Error: east or west footages missing'],
    ['1200FNL 300FEL 10-GG-91', 'NotInState', '5-minute section, "GG-91", is not in Kentucky'],
    ['ABC', 'LayoutUnknown', "Error: can't tell format of Carter coordinates"],
  ];
  for (const [text, code, message] of cases) {
    assert.throws(() => carter.toLatLong(text), (error) => error.name === 'CarterError'
      && error instanceof Error && error.code === code && error.message === message, text);
  }
  assert.throws(() => carter.toCarter(40, -85), { code: 'LatitudeOutside' });
  assert.throws(() => carter.toLatLong('10-C-23 1200FNL 300FEL', { layout: 'sideways' }), TypeError);
  assert.deepEqual(carter.toLatLong('1200FNL 300FEL 10-C-23 REMARK', { lenient: true }),
    carter.toLatLong('1200FNL 300FEL 10-C-23'));
  assert.equal(carter.toCarter(37.51, -85.03, { expanded: true }), '2427 FNL x 0967 FWL 22- M-54');
  const angles = [
    ['37 30 36', 37.51], ['85d1m48s', 85.03], ['-85 1 48', -85.03], ['37.51', 37.51],
  ];
  for (const [text, value] of angles) assert.equal(carter.parseAngle(text), value, text);
  assert.equal(carter.parseAngle('85°1′48″W', { longitude: true }), -85.03);
  assert.equal(carter.parseAngle('37,51', { decimalComma: true }), 37.51);
  for (const [text, code, options] of [['NW37', 'AngleUnreadable'], ['37 60', 'MinutesOutOfRange'],
    ['37 30 60', 'SecondsOutOfRange'], ['37,51', 'AngleUnreadable'], ['85 1 48 E', 'LongitudeOutside', { longitude: true }]]) {
    assert.throws(() => carter.parseAngle(text, options), { name: 'CarterError', code }, text);
  }
});

test('the column call reads each Carter text\'s layout by itself', () => {
  const texts = ['1200FNL 300FEL 10-C-23', '10-C-23 1200FNL 300FEL', 'ABC', '0450FSL1200FWL05 C34'];
  const { latitudes, errors } = carter.toLatLongMany(texts);
  assert.deepEqual(errors, [null, null, "Error: can't tell format of Carter coordinates", null]);
  assert.equal(latitudes[1], latitudes[0]);
  const fixed = carter.toLatLongMany(texts, { layout: 'feetFirst' });
  assert.equal(fixed.errors[0], null);
  assert.notEqual(fixed.errors[1], null);
});
