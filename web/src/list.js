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
// row of another width gets its problem and is filled or cut, as the command line does).
// Blank lines hold no record. A quoted field left open at the end fails the whole text.
// Resolves when the text is read; progress(fraction) is called between chunks.
export async function readDelimited(text, delimiter, progress = () => {}, chunkSize = ParseChunkSize) {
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
      problems[row] = 'bad quoting: a quote inside a field that is not quoted, or text after a closing quote';
    } else if (fields.length !== width) {
      problems[row] = `record has ${fields.length} field${fields.length === 1 ? '' : 's'}, the header ${width}`;
    } else {
      continue;
    }
    records[row] = fields.length > width ? fields.slice(0, width) : fields.concat(new Array(width - fields.length).fill(''));
  }
  return { header, records, problems, delimiter: format.delimiter, hasHeader: rows.length > 0 };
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
  text = withoutMark(text);
  const lines = text.split('\n');
  if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  const records = lines.map((line) => [line.endsWith('\r') ? line.slice(0, -1) : line]);
  return { header: [column], records, problems: new Array(records.length).fill(null), delimiter: ',', hasHeader: false };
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
  return { header, records, problems: new Array(records.length).fill(null), delimiter: ',', hasHeader: true };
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

// Converts a table. columns as columnsOf gives; options: layout, lenient, expanded; progress(done,
// total) is called between chunks. Resolves to {direction, latitudes, longitudes, texts, errors,
// converted, hasPoint}, one entry a row.
export async function convertTable(carter, table, columns, options = {}, progress = () => {}) {
  const count = table.records.length;
  const latitudes = new Float64Array(count).fill(NaN);
  const longitudes = new Float64Array(count).fill(NaN);
  const errors = table.problems.slice();
  const texts = columns.direction === 'toCarter' ? new Array(count).fill(null) : null;
  const hasPoint = new Uint8Array(count);
  for (let start = 0; start < count; start += ChunkRows) {
    const end = Math.min(count, start + ChunkRows);
    if (columns.direction === 'toLatLong') {
      convertCarterChunk(carter, table, columns, start, end, options, latitudes, longitudes, errors, hasPoint);
    } else {
      convertPointChunk(carter, table, columns, start, end, options, latitudes, longitudes, texts, errors, hasPoint);
    }
    progress(end, count);
    if (end < count) await pause();
  }
  return { direction: columns.direction, latitudes, longitudes, texts, errors, hasPoint, count };
}

// The Carter texts of rows start..end by the engine's column call; under layout auto each
// text's layout is told from that text alone.
function convertCarterChunk(carter, table, columns, start, end, options, latitudes, longitudes, errors, hasPoint) {
  const rows = [];
  const texts = [];
  for (let row = start; row < end; ++row) {
    if (errors[row] !== null) continue;
    rows.push(row);
    texts.push(table.records[row][columns.carter]);
  }
  const result = carter.toLatLongMany(texts, { layout: options.layout ?? 'auto', lenient: options.lenient });
  for (let i = 0; i < rows.length; ++i) {
    const row = rows[i];
    if (result.errors[i] === null) {
      latitudes[row] = result.latitudes[i];
      longitudes[row] = result.longitudes[i];
      hasPoint[row] = 1;
    } else {
      errors[row] = result.errors[i];
    }
  }
}

// The message of an angle text that cannot be read, in the command line's words: the engine's
// message is added where it says which part is out of range.
export function angleProblem(name, text, code, message) {
  const range = code === 'MinutesOutOfRange' || code === 'SecondsOutOfRange';
  return `Bad input for ${name}, "${text}"${range ? `: ${message}` : ''}`;
}

function convertPointChunk(carter, table, columns, start, end, options, latitudes, longitudes, carterTexts, errors, hasPoint) {
  const rows = [];
  const latitudeTexts = [];
  const longitudeTexts = [];
  for (let row = start; row < end; ++row) {
    if (errors[row] !== null) continue;
    const fields = table.records[row];
    let latitude;
    let longitude;
    if (columns.shared) {
      const split = splitLatLong(fields[0]);
      if (split.problem) {
        errors[row] = split.problem;
        continue;
      }
      ({ latitude, longitude } = split);
    } else {
      latitude = fields[columns.latitude];
      longitude = fields[columns.longitude];
    }
    rows.push(row);
    latitudeTexts.push(latitude);
    longitudeTexts.push(longitude);
  }
  const readLatitudes = carter.parseAngleMany(latitudeTexts);
  const readLongitudes = carter.parseAngleMany(longitudeTexts);
  const pointRows = [];
  const pointLatitudes = [];
  const pointLongitudes = [];
  for (let i = 0; i < rows.length; ++i) {
    if (readLatitudes.errors[i] !== null) {
      errors[rows[i]] = angleProblem('latitude', latitudeTexts[i], readLatitudes.codes[i], readLatitudes.errors[i]);
      continue;
    }
    if (readLongitudes.errors[i] !== null) {
      errors[rows[i]] = angleProblem('longitude', longitudeTexts[i], readLongitudes.codes[i], readLongitudes.errors[i]);
      continue;
    }
    pointRows.push(rows[i]);
    pointLatitudes.push(readLatitudes.values[i]);
    pointLongitudes.push(readLongitudes.values[i]);
  }
  const result = carter.toCarterMany(pointLatitudes, pointLongitudes, { expanded: options.expanded });
  for (let i = 0; i < pointRows.length; ++i) {
    const row = pointRows[i];
    latitudes[row] = pointLatitudes[i];
    longitudes[row] = pointLongitudes[i];
    hasPoint[row] = 1;
    if (result.errors[i] === null) carterTexts[row] = result.texts[i];
    else errors[row] = result.errors[i];
  }
}

// A CSV field, quoted when it holds the delimiter, a quote, CR or LF.
function csvField(text, delimiter) {
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (c === delimiter || c === '"' || c === '\r' || c === '\n') return `"${text.replace(/"/g, '""')}"`;
  }
  return text;
}

// The results as the command line writes them with --to csv (or tsv, delimiter '\t'): every
// input column, then latitude and longitude (or carter), then error. Returns an array of text
// pieces, to be joined or put in a Blob.
export function writeCsv(carter, table, result, delimiter = ',') {
  const pieces = [];
  if (!table.hasHeader && table.header.length === 0) return pieces;
  const added = result.direction === 'toLatLong' ? ['latitude', 'longitude'] : ['carter'];
  pieces.push(table.header.concat(added, ['error']).map((f) => csvField(f, delimiter)).join(delimiter) + '\n');
  const latitudes = result.direction === 'toLatLong' ? carter.formatDegreesMany(result.latitudes) : null;
  const longitudes = result.direction === 'toLatLong' ? carter.formatDegreesMany(result.longitudes) : null;
  let block = '';
  for (let row = 0; row < result.count; ++row) {
    let line = '';
    const fields = table.records[row];
    for (let i = 0; i < fields.length; ++i) line += (i === 0 ? '' : delimiter) + csvField(fields[i], delimiter);
    const error = result.errors[row];
    if (result.direction === 'toLatLong') {
      line += error === null ? `${delimiter}${latitudes[row]}${delimiter}${longitudes[row]}${delimiter}\n`
        : `${delimiter}${delimiter}${delimiter}${csvField(error, delimiter)}\n`;
    } else {
      line += error === null ? `${delimiter}${result.texts[row]}${delimiter}\n`
        : `${delimiter}${delimiter}${csvField(error, delimiter)}\n`;
    }
    block += line;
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
// every input column a property. Returns an array of text pieces.
export function writeGeoJson(carter, table, result) {
  const taken = new Set();
  const keys = table.header.map((name) => `${jsonString(uniqueName(taken, name))}:`);
  const carterKey = result.direction === 'toCarter' ? `${jsonString(uniqueName(taken, 'carter'))}:` : '';
  const errorKey = `${jsonString(uniqueName(taken, 'error'))}:`;
  const longitudes = carter.formatDegreesMany(result.longitudes.map((v) => (v > 0 ? -v : v)));
  const latitudes = carter.formatDegreesMany(result.latitudes);
  const pieces = ['{"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::4267"}},"features":[\n'];
  let block = '';
  for (let row = 0; row < result.count; ++row) {
    const error = result.errors[row];
    const converted = error === null;
    let feature = row > 0 ? ',\n' : '';
    feature += '{"type":"Feature","geometry":';
    feature += converted && result.hasPoint[row]
      ? `{"type":"Point","coordinates":[${longitudes[row]},${latitudes[row]}]}` : 'null';
    feature += ',"properties":{';
    const fields = table.records[row];
    for (let i = 0; i < keys.length; ++i) feature += `${keys[i]}${jsonString(fields[i] ?? '')},`;
    if (carterKey) feature += `${carterKey}${converted ? jsonString(result.texts[row]) : 'null'},`;
    feature += `${errorKey}${converted ? 'null' : jsonString(error)}}}`;
    block += feature;
    if (block.length > 1 << 20) {
      pieces.push(block);
      block = '';
    }
  }
  if (block !== '') pieces.push(block);
  pieces.push(result.count > 0 ? '\n]}\n' : ']}\n');
  return pieces;
}
