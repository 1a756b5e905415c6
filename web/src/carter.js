// carter for JavaScript: Kentucky's Carter coordinates to latitude and longitude and back, by
// the carter engine compiled to WebAssembly. Every value is the engine's own; latitudes and
// longitudes are decimal degrees on NAD27, north positive, west negative.
//
//   import loadCarter from 'carter';
//   const carter = await loadCarter();
//   carter.toLatLong('1200FNL 300FEL 10-C-23');  // {latitude: 36.730037..., longitude: -87.584356...}
//   carter.toCarter(37.51, -85.03);               // '2427FNL0967FWL22 M54'
import createCarterEngine from './carter-engine.js';

// A conversion that failed: code is the name of the engine's error code ("NotInState"),
// message the engine's message ("Error: east or west footages missing").
export class CarterError extends Error {
  constructor(code, message) {
    super(message);
    this.name = 'CarterError';
    this.code = code;
  }
}

// The layouts of Carter text, as the engine numbers them.
const Layouts = { auto: 0, feetFirst: 1, sectionFirst: 2 };
const LayoutNames = ['auto', 'feetFirst', 'sectionFirst'];
// Longest UTF-8 text of one JavaScript character (a UTF-16 unit).
const BytesPerUnit = 3;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

function layoutOf(options) {
  const layout = options?.layout ?? 'auto';
  if (!Object.hasOwn(Layouts, layout)) {
    throw new TypeError(`layout must be 'auto', 'feetFirst' or 'sectionFirst', not ${String(layout)}`);
  }
  return Layouts[layout];
}

function textOf(value, what) {
  if (typeof value !== 'string') throw new TypeError(`${what} must be a string`);
  return value;
}

function numberOf(value, what) {
  if (typeof value !== 'number') throw new TypeError(`${what} must be a number`);
  return value;
}

// The calls of one engine instance; every method works on plain values.
function makeCarter(engine) {
  const text = engine._carter_text_new();
  const second = engine._carter_text_new();
  // Room for two doubles, or seven ints.
  const scratch = engine._carter_alloc(32);

  const heap = () => engine.HEAPU8;
  const textValue = (handle) => {
    const data = engine._carter_text_data(handle);
    const size = engine._carter_text_size(handle);
    return decoder.decode(heap().subarray(data, data + size));
  };
  const codeNames = [null];
  const lastErrorCode = engine._carter_last_error_code();
  for (let code = 1; code <= lastErrorCode; ++code) {
    engine._carter_error_code_name(code, text);
    codeNames.push(textValue(text));
  }
  const rowLetters = [];
  for (let index = 0; index <= 32; ++index) {
    engine._carter_row_letter(index, text);
    rowLetters.push(textValue(text));
  }
  const fail = (code) => {
    throw new CarterError(codeNames[code] ?? 'Unknown', textValue(text));
  };

  // One text in the engine's memory for the length of call(pointer, size).
  const withText = (value, call) => {
    const room = value.length * BytesPerUnit + 1;
    const pointer = engine._carter_alloc(room);
    try {
      const { written } = encoder.encodeInto(value, heap().subarray(pointer, pointer + room));
      return call(pointer, written);
    } finally {
      engine._carter_free(pointer);
    }
  };

  // A column of texts in the engine's memory, each ended by a zero byte, for the length of
  // call(pointer, size). A text holding a zero byte itself is cut there, as the engine would
  // read it in C; JavaScript has no such texts in practice, and they are refused.
  const withTexts = (texts, call) => {
    const joined = texts.join('\0') + '\0';
    const bytes = encoder.encode(joined);
    const pointer = engine._carter_alloc(bytes.length);
    try {
      heap().set(bytes, pointer);
      return call(pointer, bytes.length);
    } finally {
      engine._carter_free(pointer);
    }
  };
  const checkTexts = (texts, what) => {
    if (!Array.isArray(texts)) texts = Array.from(texts);
    for (const value of texts) {
      if (typeof value !== 'string') throw new TypeError(`${what} must be strings`);
    }
    return texts;
  };

  // The zero-ended texts of a Text block.
  const textsOf = (handle) => {
    const value = textValue(handle);
    return value.length === 0 ? [] : value.slice(0, -1).split('\0');
  };

  // The failures of a column call: outcomes (per row 0, or 1 plus the number of its message)
  // and the distinct messages in text, each its code as one character before the message.
  // {errors, codes}: per row null or the message, and null or the name of its code.
  const failuresOf = (outcomes, count) => {
    const entries = textsOf(text);
    const messages = entries.map((entry) => entry.slice(1));
    const names = entries.map((entry) => codeNames[entry.charCodeAt(0)] ?? 'Unknown');
    const errors = new Array(count).fill(null);
    const codes = new Array(count).fill(null);
    for (let row = 0; row < count; ++row) {
      const outcome = outcomes[row];
      if (outcome !== 0) {
        errors[row] = messages[outcome - 1];
        codes[row] = names[outcome - 1];
      }
    }
    return { errors, codes };
  };

  // A location's seven fields into the scratch room, as the engine takes them.
  const putLocation = (location) => {
    const line = (value) => (typeof value === 'string' && value.length === 1 ? value.charCodeAt(0) : 0);
    const whole = (value) => Math.max(-1e9, Math.min(1e9, Math.trunc(Number(value)) || 0));
    new Int32Array(heap().buffer, scratch, 7).set([
      whole(location.nsFootage), line(location.nsLine), whole(location.ewFootage),
      line(location.ewLine), whole(location.section), whole(location.letterIndex),
      whole(location.number)]);
  };

  const carter = {
    // Carter text to its point: {latitude, longitude}. options: layout ('auto', 'feetFirst',
    // 'sectionFirst'), lenient (accept text after the last element).
    toLatLong(value, options = {}) {
      textOf(value, 'the Carter text');
      const layout = layoutOf(options);
      const lenient = options.lenient ? 1 : 0;
      const code = withText(value, (pointer, size) =>
        engine._carter_to_latlong(pointer, size, layout, lenient, scratch, text));
      if (code !== 0) fail(code);
      const point = new Float64Array(heap().buffer, scratch, 2);
      return { latitude: point[0], longitude: point[1] };
    },

    // A point to Carter text; options: expanded (the 28-character form).
    toCarter(latitude, longitude, options = {}) {
      numberOf(latitude, 'the latitude');
      numberOf(longitude, 'the longitude');
      const code = engine._carter_to_carter(latitude, longitude, options.expanded ? 1 : 0, text);
      if (code !== 0) fail(code);
      return textValue(text);
    },

    // Carter texts to points: {latitudes, longitudes, errors, codes}, two Float64Arrays (NaN
    // where a row failed), an array of null or the row's message and one of null or the name of
    // its code. options as toLatLong's.
    toLatLongMany(texts, options = {}) {
      texts = checkTexts(texts, 'the Carter texts');
      const layout = layoutOf(options);
      const lenient = options.lenient ? 1 : 0;
      const count = texts.length;
      const latitudes = new Float64Array(count);
      const longitudes = new Float64Array(count);
      const outcomes = new Uint32Array(count);
      const out = engine._carter_alloc(count * 20 + 8);
      try {
        withTexts(texts, (pointer, size) => {
          const found = engine._carter_to_latlong_many(
            pointer, size, count, layout, lenient, out, out + count * 8, out + count * 16, text);
          if (found !== count) throw new TypeError('the Carter texts must not hold a zero character');
        });
        const memory = heap().buffer;
        latitudes.set(new Float64Array(memory, out, count));
        longitudes.set(new Float64Array(memory, out + count * 8, count));
        outcomes.set(new Uint32Array(memory, out + count * 16, count));
      } finally {
        engine._carter_free(out);
      }
      return { latitudes, longitudes, ...failuresOf(outcomes, count) };
    },

    // Points to Carter texts: {texts, errors}, the text or null, and null or the row's message.
    // options as toCarter's.
    toCarterMany(latitudes, longitudes, options = {}) {
      latitudes = Float64Array.from(latitudes);
      longitudes = Float64Array.from(longitudes);
      if (latitudes.length !== longitudes.length) {
        throw new TypeError('as many latitudes as longitudes are needed');
      }
      const count = latitudes.length;
      const input = engine._carter_alloc(count * 20 + 8);
      const outcomes = new Uint32Array(count);
      try {
        const memory = () => heap().buffer;
        new Float64Array(memory(), input, count).set(latitudes);
        new Float64Array(memory(), input + count * 8, count).set(longitudes);
        engine._carter_to_carter_many(input, input + count * 8, count, options.expanded ? 1 : 0,
          input + count * 16, second, text);
        outcomes.set(new Uint32Array(memory(), input + count * 16, count));
      } finally {
        engine._carter_free(input);
      }
      const written = textsOf(second);
      const texts = written.map((value, row) => (outcomes[row] === 0 ? value : null));
      return { texts, errors: failuresOf(outcomes, count).errors };
    },

    // The layout of a Carter text, 'feetFirst' or 'sectionFirst'; a CarterError when it cannot
    // be told.
    detectLayout(value) {
      textOf(value, 'the Carter text');
      const layout = withText(value, (pointer, size) =>
        engine._carter_detect_layout(pointer, size, text));
      if (layout === 0) fail(1);
      return LayoutNames[layout];
    },

    // Carter text to its location, not yet tested against the grid: {nsFootage, nsLine,
    // ewFootage, ewLine, section, letterIndex, number}.
    parseCarter(value, options = {}) {
      textOf(value, 'the Carter text');
      const layout = layoutOf(options);
      const code = withText(value, (pointer, size) =>
        engine._carter_parse_carter(pointer, size, layout, options.lenient ? 1 : 0, scratch, text));
      if (code !== 0) fail(code);
      const f = new Int32Array(heap().buffer, scratch, 7);
      return {
        nsFootage: f[0], nsLine: String.fromCharCode(f[1]), ewFootage: f[2],
        ewLine: String.fromCharCode(f[3]), section: f[4], letterIndex: f[5], number: f[6],
      };
    },

    // A location (as parseCarter gives it) to its point, with the tests of the grid.
    locationToLatLong(location) {
      putLocation(location);
      const code = engine._carter_location_to_latlong(scratch, scratch, text);
      if (code !== 0) fail(code);
      const point = new Float64Array(heap().buffer, scratch, 2);
      return { latitude: point[0], longitude: point[1] };
    },

    // A location (as parseCarter gives it) as Carter text; options: expanded.
    formatCarter(location, options = {}) {
      putLocation(location);
      const code = engine._carter_format_carter(scratch, options.expanded ? 1 : 0, text);
      if (code !== 0) fail(code);
      return textValue(text);
    },

    // A latitude (or with options.longitude a longitude) text to its number, read as the
    // command line reads it: a real ("37.51"), or degrees, minutes and seconds ("37 30 36",
    // "85d1m48s", "37°30'36\"N", "37:30:36"), a hemisphere letter before or after (N, or W which
    // makes it negative; E fails). A comma between digits fails unless options.decimalComma.
    parseAngle(value, options = {}) {
      textOf(value, 'the angle');
      const longitude = options.longitude ? 1 : 0;
      const decimalComma = options.decimalComma ? 1 : 0;
      const code = withText(value, (pointer, size) =>
        engine._carter_parse_angle(pointer, size, longitude, decimalComma, scratch, text));
      if (code !== 0) fail(code);
      return new Float64Array(heap().buffer, scratch, 1)[0];
    },

    // parseAngle of a column: {values, errors, codes}, values NaN where a text is no angle,
    // errors null or the message, codes null or the name of the error's code.
    parseAngleMany(texts, options = {}) {
      texts = checkTexts(texts, 'the angles');
      const longitude = options.longitude ? 1 : 0;
      const decimalComma = options.decimalComma ? 1 : 0;
      const count = texts.length;
      const values = new Float64Array(count);
      const outcomes = new Uint32Array(count);
      const out = engine._carter_alloc(count * 12 + 8);
      try {
        withTexts(texts, (pointer, size) => {
          const found = engine._carter_parse_angle_many(
            pointer, size, count, longitude, decimalComma, out, out + count * 8, text);
          if (found !== count) throw new TypeError('the angles must not hold a zero character');
        });
        values.set(new Float64Array(heap().buffer, out, count));
        outcomes.set(new Uint32Array(heap().buffer, out + count * 8, count));
      } finally {
        engine._carter_free(out);
      }
      return { values, ...failuresOf(outcomes, count) };
    },

    // Numbers as the carter command line writes them, with decimals places (6 unless given,
    // "36.730037"), rounded half away from zero on the exact value; '' for NaN.
    formatDegreesMany(values, decimals = 6) {
      values = Float64Array.from(values);
      decimals = Math.trunc(numberOf(decimals, 'the decimals'));
      const count = values.length;
      const input = engine._carter_alloc(count * 8 + 1);
      try {
        new Float64Array(heap().buffer, input, count).set(values);
        engine._carter_format_degrees_many(input, count, decimals, second);
      } finally {
        engine._carter_free(input);
      }
      const written = textValue(second);
      return written.length === 0 ? [] : written.slice(0, -1).split('\n');
    },

    formatDegrees(value, decimals = 6) {
      return carter.formatDegreesMany([numberOf(value, 'the value')], decimals)[0];
    },

    // Whether the 5-minute section of row letterIndex (0..32, A..GG) and number (0..91) lies in
    // Kentucky.
    sectionInState(letterIndex, number) {
      return engine._carter_section_in_state(letterIndex | 0, number | 0) === 1;
    },

    // The row letters of letterIndex 0..32, 'A'..'Z', 'AA'..'GG'.
    rowLetters: Object.freeze(rowLetters),
  };
  return Object.freeze(carter);
}

// The engine, started once per call: resolves to the object of conversion calls.
export default async function loadCarter() {
  const engine = await createCarterEngine();
  return makeCarter(engine);
}

export { loadCarter };
