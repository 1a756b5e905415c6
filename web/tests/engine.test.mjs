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
});
