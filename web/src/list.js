// A whole well list: read from pasted text, a CSV/TSV file, plain lines or an .xlsx sheet;
// converted by the engine's column calls; written back as the carter command line writes CSV
// and GeoJSON. No page elements here, so that the same code runs under Node.
import Papa from 'papaparse';

const ByteOrderMark = '\ufeff';
// The header names the command line looks for, in this order, any case.
export const CarterNames = ['carter'];
export const LatitudeNames = ['latitude', 'lat'];
export const LongitudeNames = ['longitude', 'lon', 'long'];
// Rows converted between two looks at the clock: small enough to keep the page answering.
export const ChunkRows = 131072;

// The name without spaces and tabs at its ends, ASCII letters in lower case.
function nameKey(name) {
  return name.replace(/^[ \t]+|[ \t]+$/g, '').replace(/[A-Z]/g, (c) => c.toLowerCase());
}

// The column of the header with one of the names, the first name found first; -1 when none.
export function findColumn(header, names) {
  for (const name of names) {
    const index = header.findIndex((column) => nameKey(column) === name);
    if (index >= 0) return index;
  }
  return -1;
}

// Text without a byte-order mark in front.
function withoutMark(text) {
  return text.startsWith(ByteOrderMark) ? text.slice(1) : text;
}

// The delimiter and line end of delimited text, told by Papa Parse from its first lines.
function guessFormat(text) {
  const preview = Papa.parse(text.slice(0, 65536), {
    preview: 50, delimitersToGuess: [',', '\t', ';', '|'],
  });
  return { delimiter: preview.meta.delimiter, newline: preview.meta.linebreak };
}

// Characters of text parsed between two looks at the clock, so that the page keeps answering.
export const ParseChunkSize = 1 << 22;

// The rows of delimited text by Papa Parse, a chunk of characters at a time with a pause after
// each (progress(fraction) is called then). Resolves to {rows, errors}, the errors' rows counted
// over the whole text.
function parseInChunks(text, format, chunkSize, progress) {
  return new Promise((resolve, reject) => {
    const rows = [];
    const errors = [];
    Papa.parse(text, {
      delimiter: format.delimiter,
      newline: format.newline,
      skipEmptyLines: true,
      chunkSize,
      chunk(results, parser) {
        // An error of the row left unfinished at the chunk's end is dropped: that row is read
        // again, whole, with the next chunk.
        for (const error of results.errors) {
          if (error.row < results.data.length) errors.push({ ...error, row: error.row + rows.length });
        }
        for (const row of results.data) rows.push(row);
        progress(Math.min(1, (results.meta.cursor ?? text.length) / Math.max(1, text.length)));
        parser.pause();
        setTimeout(() => parser.resume(), 0);
      },
      complete: () => resolve({ rows, errors }),
      error: reject,
    });
  });
}

// The records of delimited text: the header and the rows, every row as wide as the header (a
// row of another width gets its problem and is filled or cut, as the command line does). A
// field that begins with a quote is quoted; a quote anywhere else is a character of its field.
// Blank lines hold no record. A quoted field left open at the end fails the whole text.
// Resolves when the text is read; progress(fraction) is called between chunks.
export async function readDelimited(text, delimiter, progress = () => {}, chunkSize = ParseChunkSize) {
  const look = lookOf(text);
  text = withoutMark(text);
  const format = guessFormat(text);
  if (delimiter) format.delimiter = delimiter;
  const parsed = await parseInChunks(text, format, chunkSize, progress);
  const unclosed = parsed.errors.find((error) => error.code === 'MissingQuotes');
  if (unclosed) {
    throw new Error(`line ${lineOfRow(text, unclosed.row, format.newline)}: a quoted field is not closed before the end of the input`);
  }
  const badRows = new Set(parsed.errors.filter((e) => e.type === 'Quotes').map((e) => e.row));
  const rows = parsed.rows;
  const header = rows.length > 0 ? rows[0] : [];
  const records = rows.length > 0 ? rows.slice(1) : [];
  const width = header.length;
  const problems = new Array(records.length).fill(null);
  for (let row = 0; row < records.length; ++row) {
    const fields = records[row];
    if (badRows.has(row + 1)) {
      // Papa Parse reads on past such a quote, where the program adds the text to the field.
      problems[row] = 'text after the closing quote of a field, which the page cannot read as the carter program does';
    } else if (fields.length !== width) {
      problems[row] = `record has ${fields.length} field${fields.length === 1 ? '' : 's'}, the header ${width}`;
    } else {
      continue;
    }
    records[row] = fields.length > width ? fields.slice(0, width) : fields.concat(new Array(width - fields.length).fill(''));
  }
  return { header, records, problems, delimiter: format.delimiter, hasHeader: rows.length > 0, ...look };
}

// What CSV output keeps of a text's look, as the command line keeps it: a byte-order mark in
// front, and CR LF line ends when its first line ends so.
function lookOf(text) {
  const byteOrderMark = text.startsWith(ByteOrderMark);
  const lf = text.indexOf('\n');
  return { byteOrderMark, lineEnd: lf > 0 && text[lf - 1] === '\r' ? '\r\n' : '\n' };
}

// The line a Papa Parse row starts on, for a message (rows from 0, lines from 1).
function lineOfRow(text, row, newline) {
  let line = 1;
  let at = 0;
  for (let r = 0; r < row && at >= 0; ++r) {
    at = text.indexOf(newline, at);
    if (at >= 0) { at += newline.length; ++line; }
  }
  return line;
}

// Plain lines: one record a line, the whole line its one field (LF or CR LF line ends).
export function readLines(text, column) {
  const look = lookOf(text);
  text = withoutMark(text);
  const lines = text.split('\n');
  if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  const records = lines.map((line) => [line.endsWith('\r') ? line.slice(0, -1) : line]);
  return {
    header: [column], records, problems: new Array(records.length).fill(null), delimiter: ',', hasHeader: false,
    isLines: true, ...look,
  };
}

// A sheet's cell as text: numbers in the shortest form that reads back to the same number.
function cellText(value) {
  if (value === null || value === undefined) return '';
  if (value instanceof Date) return value.toISOString();
  return String(value);
}

// The rows of an .xlsx sheet (arrays of cells), the first one the header.
export function readSheetRows(rows) {
  const texts = rows.map((row) => row.map(cellText));
  while (texts.length > 0 && texts[texts.length - 1].every((cell) => cell === '')) texts.pop();
  const header = texts.length > 0 ? texts[0] : [];
  const width = header.length;
  const records = texts.slice(1).map((row) =>
    row.length >= width ? row.slice(0, width) : row.concat(new Array(width - row.length).fill('')));
  return {
    header, records, problems: new Array(records.length).fill(null), delimiter: ',', hasHeader: true,
    byteOrderMark: false, lineEnd: '\n',
  };
}

// Which way a table goes and which columns it reads: {direction, carter} or {direction,
// latitude, longitude}; null when no column is found by its header.
export function columnsOf(header) {
  const carter = findColumn(header, CarterNames);
  if (carter >= 0) return { direction: 'toLatLong', carter };
  const latitude = findColumn(header, LatitudeNames);
  const longitude = findColumn(header, LongitudeNames);
  if (latitude >= 0 && longitude >= 0) return { direction: 'toCarter', latitude, longitude };
  return null;
}

// Splits one line holding a latitude and a longitude: at its first tab, else at its one comma,
// else into two halves of its words, as the command line reads such a line.
export function splitLatLong(line) {
  line = line.replace(/^[ \t]+|[ \t]+$/g, '');
  const tab = line.indexOf('\t');
  const commas = line.split(',').length - 1;
  const split = tab >= 0 ? tab : commas === 1 ? line.indexOf(',') : -1;
  if (split > 0) {
    return { latitude: line.slice(0, split).replace(/[ \t]+$/, ''), longitude: line.slice(split + 1).replace(/^[ \t]+|[ \t]+$/g, '') };
  }
  const words = line === '' ? [] : line.split(/ +/);
  if (words.length < 2 || words.length % 2 !== 0 || words.length > 16) {
    return {
      problem: line === '' ? 'no latitude and longitude on the line'
        : `cannot tell the latitude from the longitude in "${line}": separate them with a comma or a tab`,
    };
  }
  const half = words.length / 2;
  return { latitude: words.slice(0, half).join(' '), longitude: words.slice(half).join(' ') };
}

const pause = () => new Promise((resolve) => setTimeout(resolve, 0));

// Whether a field holds nothing but blanks.
function isBlankText(text) {
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    if (c !== 32 && c !== 9) return false;
  }
  return true;
}

// Whether a line is a comment: "#" first after any blanks.
function isComment(line) {
  return /^[ \t]*#/.test(line);
}

// Whether a record holds nothing to convert and gives an empty result without a message: an
// empty row (a spreadsheet's trailing ",,", a blank line), or a comment line of plain lines.
function isBlankRecord(table, fields) {
  return (table.isLines && isComment(fields[0])) || fields.every(isBlankText);
}

// Converts a table. columns as columnsOf gives; options: layout, lenient, expanded,
// decimalComma; progress(done, total) is called between chunks. Resolves to {direction,
// latitudes, longitudes, texts, errors, hasPoint, blank, count}, one entry a row: a row failed
// where errors holds its message, is empty where blank is set, and converted otherwise.
export async function convertTable(carter, table, columns, options = {}, progress = () => {}) {
  const count = table.records.length;
  const latitudes = new Float64Array(count).fill(NaN);
  const longitudes = new Float64Array(count).fill(NaN);
  const errors = table.problems.slice();
  const texts = columns.direction === 'toCarter' ? new Array(count).fill(null) : null;
  const hasPoint = new Uint8Array(count);
  const blank = new Uint8Array(count);
  const result = { direction: columns.direction, latitudes, longitudes, texts, errors, hasPoint, blank, count };
  for (let start = 0; start < count; start += ChunkRows) {
    const end = Math.min(count, start + ChunkRows);
    if (columns.direction === 'toLatLong') {
      convertCarterChunk(carter, table, columns, start, end, options, result);
    } else {
      convertPointChunk(carter, table, columns, start, end, options, result);
    }
    progress(end, count);
    if (end < count) await pause();
  }
  return result;
}

// The rows of start..end that hold something to convert; the others marked blank.
function rowsToConvert(table, start, end, result) {
  const rows = [];
  for (let row = start; row < end; ++row) {
    if (result.errors[row] !== null) continue;
    if (isBlankRecord(table, table.records[row])) result.blank[row] = 1;
    else rows.push(row);
  }
  return rows;
}

const LayoutNames = { feetFirst: 'feet-first', sectionFirst: 'section-first' };

// The messages of Carter texts that failed, as the command line gives them: a text whose layout
// cannot be told has what is wrong with it read feet first, the usual way; a text that fails in
// the layout chosen says so when the other layout reads it.
function carterMessages(carter, texts, failed, options) {
  const readOptions = { layout: options.layout ?? 'auto', lenient: options.lenient };
  const unknown = failed.filter((f) => f.code === 'LayoutUnknown');
  if (unknown.length > 0) {
    const feetFirst = carter.toLatLongMany(unknown.map((f) => texts[f.index]), { layout: 'feetFirst', lenient: options.lenient });
    unknown.forEach((f, i) => {
      if (feetFirst.errors[i] !== null) {
        f.message = feetFirst.errors[i];
        f.code = feetFirst.codes[i];
      }
    });
  }
  if (readOptions.layout !== 'auto') {
    const other = readOptions.layout === 'feetFirst' ? 'sectionFirst' : 'feetFirst';
    const again = carter.toLatLongMany(failed.map((f) => texts[f.index]), { layout: other, lenient: options.lenient });
    failed.forEach((f, i) => {
      if (again.errors[i] === null) f.message += ` (the text reads ${LayoutNames[other]}; --layout auto reads each text by itself)`;
    });
  }
}

// One Carter text by itself, as the rows are read: its point, or its message and code.
function carterOne(carter, text, options) {
  const one = carter.toLatLongMany([text], { layout: options.layout ?? 'auto', lenient: options.lenient });
  if (one.errors[0] === null) return { latitude: one.latitudes[0], longitude: one.longitudes[0] };
  const failed = [{ index: 0, message: one.errors[0], code: one.codes[0] }];
  carterMessages(carter, [text], failed, options);
  return failed[0];
}

// The Carter texts of rows start..end by the engine's column call; under layout auto each
// text's layout is told from that text alone. A line of plain lines whose text has more after
// a tab converts the text before the first tab that ends a whole Carter text.
function convertCarterChunk(carter, table, columns, start, end, options, result) {
  const { latitudes, longitudes, errors, hasPoint } = result;
  const rows = [];
  const texts = [];
  for (const row of rowsToConvert(table, start, end, result)) {
    const text = table.records[row][columns.carter];
    if (isBlankText(text)) {
      errors[row] = 'Carter text is missing';
      continue;
    }
    rows.push(row);
    texts.push(text);
  }
  const layout = options.layout ?? 'auto';
  const read = carter.toLatLongMany(texts, { layout, lenient: options.lenient });
  // The failures whose message or outcome the rules below may change.
  const failed = [];
  for (let i = 0; i < rows.length; ++i) {
    const error = read.errors[i];
    if (error === null) {
      latitudes[rows[i]] = read.latitudes[i];
      longitudes[rows[i]] = read.longitudes[i];
      hasPoint[rows[i]] = 1;
    } else if (layout !== 'auto' || read.codes[i] === 'LayoutUnknown' || (table.isLines && read.codes[i] === 'TrailingText')) {
      failed.push({ index: i, message: error, code: read.codes[i] });
    } else {
      errors[rows[i]] = error;
    }
  }
  carterMessages(carter, texts, failed, options);
  for (const f of failed) {
    const row = rows[f.index];
    const text = texts[f.index];
    if (table.isLines && f.code === 'TrailingText') {
      let before = null;
      for (let tab = text.indexOf('\t'); tab >= 0 && before === null; tab = text.indexOf('\t', tab + 1)) {
        const one = carterOne(carter, text.slice(0, tab), options);
        if (one.message === undefined) before = one;
      }
      if (before !== null) {
        latitudes[row] = before.latitude;
        longitudes[row] = before.longitude;
        hasPoint[row] = 1;
        continue;
      }
    }
    errors[row] = f.message;
  }
}

// A real number's text as the engine reads one: a sign, digits with at most one point, an
// exponent within -63..63.
function isRealText(text) {
  const match = /^ *[+-]?(?:\d+\.?\d*|\.\d*)(?:[eE]([+-]?\d+))?$/.exec(text);
  return match !== null && (match[1] === undefined || Math.abs(Number(match[1])) <= 63);
}

// A line of two real numbers and more text after them ("37.51 -85.03 W1 note"): the two
// numbers, or null.
function numbersAndRest(line) {
  const words = line.replace(/^[ \t]+/, '').split(/[ \t]+/);
  const rest = words.slice(2).join('');
  return words.length > 2 && rest !== '' && isRealText(words[0]) && isRealText(words[1])
    ? { latitude: words[0], longitude: words[1] } : null;
}

// A line of plain lines that does not read as it stands, read as two numbers and more text
// (cs2cs's lines): {latitude, longitude} when the point lies in the state, else null, so that a
// line of degrees, minutes and seconds with text after it keeps its own message.
function numbersAndRestPoint(carter, line, options) {
  const numbers = numbersAndRest(line);
  if (numbers === null) return null;
  try {
    const latitude = carter.parseAngle(numbers.latitude, { longitude: false, decimalComma: options.decimalComma });
    const longitude = carter.parseAngle(numbers.longitude, { longitude: true, decimalComma: options.decimalComma });
    carter.toCarter(latitude, longitude);
    return { latitude, longitude };
  } catch {
    return null;
  }
}

// The points of rows start..end read, then given their Carter texts by the engine's column
// call; the latitudes and the longitudes each read by one call. A missing value, or an angle
// that cannot be read, is the row's message.
function convertPointChunk(carter, table, columns, start, end, options, result) {
  const { latitudes, longitudes, texts: carterTexts, errors, hasPoint } = result;
  const rows = [];
  const latitudeTexts = [];
  const longitudeTexts = [];
  const fail = (row, message) => {
    const point = table.isLines ? numbersAndRestPoint(carter, table.records[row][0], options) : null;
    if (point === null) {
      errors[row] = message;
    } else {
      latitudes[row] = point.latitude;
      longitudes[row] = point.longitude;
      hasPoint[row] = 1;
    }
  };
  for (const row of rowsToConvert(table, start, end, result)) {
    const fields = table.records[row];
    let latitude;
    let longitude;
    if (columns.shared) {
      const split = splitLatLong(fields[0]);
      if (split.problem) {
        fail(row, split.problem);
        continue;
      }
      ({ latitude, longitude } = split);
    } else {
      latitude = fields[columns.latitude];
      longitude = fields[columns.longitude];
      if (isBlankText(latitude)) {
        errors[row] = 'Latitude is missing';
        continue;
      }
      if (isBlankText(longitude)) {
        errors[row] = 'Longitude is missing';
        continue;
      }
    }
    rows.push(row);
    latitudeTexts.push(latitude);
    longitudeTexts.push(longitude);
  }
  const readLatitudes = carter.parseAngleMany(latitudeTexts, { longitude: false, decimalComma: options.decimalComma });
  const readLongitudes = carter.parseAngleMany(longitudeTexts, { longitude: true, decimalComma: options.decimalComma });
  for (let i = 0; i < rows.length; ++i) {
    if (readLatitudes.errors[i] !== null) {
      fail(rows[i], readLatitudes.errors[i]);
    } else if (readLongitudes.errors[i] !== null) {
      fail(rows[i], readLongitudes.errors[i]);
    } else {
      latitudes[rows[i]] = readLatitudes.values[i];
      longitudes[rows[i]] = readLongitudes.values[i];
      hasPoint[rows[i]] = 1;
    }
  }
  const pointRows = [];
  for (let row = start; row < end; ++row) if (hasPoint[row]) pointRows.push(row);
  const located = carter.toCarterMany(pointRows.map((row) => latitudes[row]), pointRows.map((row) => longitudes[row]), { expanded: options.expanded });
  pointRows.forEach((row, i) => {
    if (located.errors[i] === null) carterTexts[row] = located.texts[i];
    else errors[row] = located.errors[i];
  });
}

// Whether a row converted.
export function isConverted(result, row) {
  return result.errors[row] === null && !result.blank[row];
}

// The names of the columns that conversion adds, in their order.
export function addedColumns(direction) {
  return direction === 'toLatLong' ? ['latitude', 'longitude', 'error'] : ['carter', 'error'];
}

// Column names compared as a person reads them: any case, blanks at the ends left out.
function sameColumnName(a, b) {
  return nameKey(a) === nameKey(b);
}

// Where the added columns go, as the command line places them: each replaces the input's
// column of its name (any case), so that no stale value stays under the name; with keepColumns
// (or when the input has none of that name) it comes after the input's columns, named with
// "_2", "_3" when the name is taken. {names, replaces, replacedBy, replacedNames}: the added
// columns' names, the input column each replaces (or -1), for each input column the added one
// replacing it (or -1), and the input's names of the columns replaced.
export function placeColumns(header, added, keepColumns = false) {
  const replacedBy = new Array(header.length).fill(-1);
  const names = [];
  const replaces = [];
  const replacedNames = [];
  const taken = header.slice();
  added.forEach((name, k) => {
    let at = -1;
    if (!keepColumns) at = header.findIndex((column, i) => replacedBy[i] === -1 && sameColumnName(column, name));
    let unique = name;
    if (at >= 0) {
      replacedBy[at] = k;
      replacedNames.push(header[at]);
    } else {
      for (let n = 2; taken.some((other) => sameColumnName(other, unique)); ++n) unique = `${name}_${n}`;
      taken.push(unique);
    }
    names.push(unique);
    replaces.push(at);
  });
  return { names, replaces, replacedBy, replacedNames };
}

// The header and the added values of each row as the output shows them: {header, places,
// row(row)}, row giving the fields of a row in the output's order. Numbers written by the
// engine.
export function outputRows(carter, table, result, keepColumns = false) {
  const places = placeColumns(table.header, addedColumns(result.direction), keepColumns);
  const header = table.header.map((name, i) => (places.replacedBy[i] === -1 ? name : places.names[places.replacedBy[i]]))
    .concat(places.names.filter((_, k) => places.replaces[k] === -1));
  const toLatLong = result.direction === 'toLatLong';
  const latitudes = toLatLong ? carter.formatDegreesMany(result.latitudes) : null;
  const longitudes = toLatLong ? carter.formatDegreesMany(result.longitudes) : null;
  const values = (row) => {
    const error = result.errors[row] ?? '';
    if (!isConverted(result, row)) return toLatLong ? ['', '', error] : ['', error];
    return toLatLong ? [latitudes[row], longitudes[row], ''] : [result.texts[row], ''];
  };
  const appended = places.replaces.flatMap((at, k) => (at === -1 ? [k] : []));
  const replacing = places.replacedBy.some((k) => k !== -1);
  const row = (r) => {
    const added = values(r);
    const fields = table.records[r];
    const out = replacing ? fields.map((field, i) => (places.replacedBy[i] === -1 ? field : added[places.replacedBy[i]])) : fields.slice();
    for (const k of appended) out.push(added[k]);
    return out;
  };
  return { header, places, row };
}

// A CSV field, quoted when it holds the delimiter, a quote, CR or LF.
function csvField(text, delimiter) {
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (c === delimiter || c === '"' || c === '\r' || c === '\n') return `"${text.replace(/"/g, '""')}"`;
  }
  return text;
}

// The delimiter of the CSV written for a table: a semicolon or a bar where the list has one (as
// the command line given --delimiter writes), else a comma.
export function csvDelimiter(table) {
  return table.delimiter === ';' || table.delimiter === '|' ? table.delimiter : ',';
}

// The results as the command line writes them with --to csv (or tsv, delimiter '\t'): every
// input column, the added columns in place of the input's of their names (unless keepColumns)
// or after them, a byte-order mark and line ends as the input has them. Returns an array of
// text pieces, to be joined or put in a Blob.
export function writeCsv(carter, table, result, { delimiter = csvDelimiter(table), keepColumns = false } = {}) {
  const pieces = [];
  if (!table.hasHeader && table.header.length === 0) return pieces;
  const lineEnd = table.lineEnd ?? '\n';
  const output = outputRows(carter, table, result, keepColumns);
  const line = (fields) => {
    let text = '';
    for (let i = 0; i < fields.length; ++i) text += (i === 0 ? '' : delimiter) + csvField(fields[i], delimiter);
    return text + lineEnd;
  };
  pieces.push((table.byteOrderMark ? ByteOrderMark : '') + line(output.header));
  let block = '';
  for (let row = 0; row < result.count; ++row) {
    block += line(output.row(row));
    if (block.length > 1 << 20) {
      pieces.push(block);
      block = '';
    }
  }
  if (block !== '') pieces.push(block);
  return pieces;
}

const JsonEscapes = { '"': '\\"', '\\': '\\\\', '\n': '\\n', '\r': '\\r', '\t': '\\t' };

// A JSON string as the command line writes it: only quotes, backslashes and control characters
// escaped; text that is not valid Unicode becomes U+FFFD.
export function jsonString(text) {
  return `"${text.toWellFormed ? text.toWellFormed().replace(/["\\\u0000-\u001f]/g, escapeJson)
    : text.replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, '\ufffd').replace(/["\\\u0000-\u001f]/g, escapeJson)}"`;
}

function escapeJson(c) {
  return JsonEscapes[c] ?? `\\u00${c.charCodeAt(0).toString(16).padStart(2, '0')}`;
}

// Names made unique: a name already taken gets "_2", "_3", ... behind it.
function uniqueName(taken, name) {
  let unique = name;
  for (let n = 2; taken.has(unique); ++n) unique = `${name}_${n}`;
  taken.add(unique);
  return unique;
}

// The results as the command line writes them with --to geojson: a FeatureCollection on NAD27,
// every input column a property (an empty cell null), the added ones in place of the input's of
// their names (unless keepColumns) or after them; latitude and longitude as numbers. Returns an
// array of text pieces.
export function writeGeoJson(carter, table, result, { keepColumns = false } = {}) {
  const toLatLong = result.direction === 'toLatLong';
  const places = placeColumns(table.header, addedColumns(result.direction), keepColumns);
  const taken = new Set();
  const keys = table.header.map((name) => `${jsonString(uniqueName(taken, name))}:`);
  const appendedKeys = places.replaces.flatMap((at, k) => (at === -1 ? [[k, `${jsonString(uniqueName(taken, places.names[k]))}:`]] : []));
  const errorColumn = places.names.length - 1;
  const longitudes = carter.formatDegreesMany(result.longitudes.map((v) => (v > 0 ? -v : v)));
  const latitudes = carter.formatDegreesMany(result.latitudes);
  const latitudeValues = toLatLong ? latitudes : null;
  const longitudeValues = toLatLong ? carter.formatDegreesMany(result.longitudes) : null;
  const value = (k, row) => {
    const converted = isConverted(result, row);
    if (k === errorColumn) return converted || result.blank[row] ? 'null' : jsonString(result.errors[row]);
    if (!converted || !result.hasPoint[row]) return 'null';
    if (!toLatLong) return jsonString(result.texts[row]);
    return k === 0 ? latitudeValues[row] : longitudeValues[row];
  };
  const pieces = ['{"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::4267"}},"features":[\n'];
  let block = '';
  for (let row = 0; row < result.count; ++row) {
    let feature = row > 0 ? ',\n' : '';
    feature += '{"type":"Feature","geometry":';
    feature += isConverted(result, row) && result.hasPoint[row]
      ? `{"type":"Point","coordinates":[${longitudes[row]},${latitudes[row]}]}` : 'null';
    feature += ',"properties":{';
    const fields = table.records[row];
    for (let i = 0; i < keys.length; ++i) {
      const k = places.replacedBy[i];
      const field = fields[i] ?? '';
      feature += `${keys[i]}${k !== -1 ? value(k, row) : field === '' ? 'null' : jsonString(field)},`;
    }
    for (const [k, key] of appendedKeys) feature += `${key}${value(k, row)},`;
    block += `${feature.slice(0, -1)}}}`;
    if (block.length > 1 << 20) {
      pieces.push(block);
      block = '';
    }
  }
  if (block !== '') pieces.push(block);
  pieces.push(result.count > 0 ? '\n]}\n' : ']}\n');
  return pieces;
}
