// The page: one coordinate converted as it is typed, a whole list pasted or dropped, the map.
// Every conversion and every number written goes through the carter module.
import readXlsxFile from 'read-excel-file/universal';
import loadCarter from './carter.js';
import { makeGrid } from './grid.js';
import {
  addedColumns, columnsOf, convertTable, isConverted, outputRows, readDelimited, placeColumns, readLines, readSheetRows,
  splitLatLong,
  writeCsv, writeGeoJson,
} from './list.js';
import { makeMap } from './map.js';
import { drawPicture } from './picture.js';

const RowsPerPage = 100;
const $ = (id) => document.getElementById(id);

// What the page holds between events; one object, made when the engine is ready.
function makeState() {
  return {
    source: null,   // {name, text} or {name, sheets}
    table: null,    // as list.js reads it
    result: null,   // as convertTable gives it
    shown: null,    // rows of the table in view (all, or only the failed)
    page: 0,
    chosenRow: -1,
    run: 0,         // number of the latest conversion, so that an older one stops
  };
}

async function start() {
  const carter = await loadCarter();
  const grid = makeGrid(carter);
  const state = makeState();
  const map = makeMap($('map'), grid, { onPoint: (row, pixel) => showPointRow(state, row, pixel) });
  setUpOne(carter, grid);
  setUpList(carter, grid, map, state);
  $('zoom-in').addEventListener('click', () => map.zoom(1.25));
  $('zoom-out').addEventListener('click', () => map.zoom(0.8));
  $('zoom-all').addEventListener('click', () => map.fit());
  window.carterPage = { carter, state, map, grid };
  document.body.dataset.ready = 'true';
}

// ---- One coordinate ----

function setUpOne(carter, grid) {
  const input = $('coordinate');
  const update = () => showOne(carter, grid, input.value);
  input.addEventListener('input', update);
  if (input.value) update();
}

// Whether a text that is neither can be taken as meant for Carter text: it has letters that no
// latitude or longitude has.
function looksLikeCarter(text) {
  return /[a-ce-lo-rt-vx-z]/i.test(text.replace(/[°'"]/g, ''));
}

function showOne(carter, grid, value) {
  const out = $('one-result');
  const picture = $('picture');
  out.replaceChildren();
  if (value.trim() === '') {
    picture.hidden = true;
    return;
  }
  const line = (label, text, isError = false) => {
    const div = document.createElement('div');
    if (isError) div.className = 'error';
    div.textContent = label ? `${label}: ${text}` : text;
    out.append(div);
  };
  let location = null;
  let point = null;
  let latLongError = null;
  const split = splitLatLong(value);
  if (!split.problem) {
    try {
      const latitude = carter.parseAngle(split.latitude);
      const longitude = carter.parseAngle(split.longitude, { longitude: true });
      const normal = carter.toCarter(latitude, longitude);
      const expanded = carter.toCarter(latitude, longitude, { expanded: true });
      line('Carter coordinate', normal);
      line('Expanded form', expanded);
      line('Latitude, longitude (NAD27)', `${carter.formatDegrees(latitude)}, ${carter.formatDegrees(longitude)}`);
      location = carter.parseCarter(normal);
      point = { latitude, longitude: longitude > 0 ? -longitude : longitude };
    } catch (error) {
      latLongError = error;
    }
  }
  if (!location) {
    try {
      location = carter.parseCarter(value);
      point = carter.locationToLatLong(location);
      line('Latitude (NAD27)', carter.formatDegrees(point.latitude));
      line('Longitude (NAD27)', carter.formatDegrees(point.longitude));
      line('Carter coordinate', carter.formatCarter(location));
      line('Expanded form', carter.formatCarter(location, { expanded: true }));
    } catch (error) {
      location = null;
      const shown = latLongError && !looksLikeCarter(value) ? latLongError : error;
      line('', shown.message, true);
    }
  }
  if (location && point) {
    picture.hidden = false;
    drawPicture(picture, grid, carter, location, point);
  } else {
    picture.hidden = true;
  }
}

// ---- A whole list ----

function setUpList(carter, grid, map, state) {
  const paste = $('paste');
  let pasteTimer = 0;
  paste.addEventListener('input', () => {
    clearTimeout(pasteTimer);
    pasteTimer = setTimeout(() => {
      state.startedAt = performance.now();
      useText(state, 'pasted list', paste.value, null);
    }, 300);
  });
  const useText = (s, name, text, delimiter, isTable = false) => {
    s.startedAt ??= performance.now();
    s.source = { name, text, delimiter, isTable };
    fillSheets([]);
    runList(carter, grid, map, s, true);
  };
  const useFile = async (file) => {
    // The time of a run counts from the file given.
    state.startedAt = performance.now();
    status(`Reading ${file.name}\u2026`);
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (/\.xlsx$/i.test(file.name) || isZip(bytes)) {
        const sheets = await readXlsxFile(bytes);
        state.source = { name: file.name, sheets };
        fillSheets(sheets.map((sheet) => sheet.sheet));
        runList(carter, grid, map, state, true);
        return;
      }
      // A .csv file is a table whatever its header, its delimiter told from its lines (a comma,
      // or the semicolon of a European export).
      const delimiter = /\.(tsv|tab)$/i.test(file.name) ? '\t' : null;
      useText(state, file.name, decodeText(bytes), delimiter, /\.(csv|tsv|tab)$/i.test(file.name));
    } catch (error) {
      status(`Cannot read ${file.name}: ${error.message}`);
    }
  };
  $('file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    if (file) useFile(file);
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    const file = event.dataTransfer.files[0];
    if (file) useFile(file);
    else if (event.dataTransfer.getData('text/plain')) {
      paste.value = event.dataTransfer.getData('text/plain');
      useText(state, 'dropped text', paste.value, null);
    }
  });
  $('convert').addEventListener('click', () => {
    if (!state.source && paste.value) state.source = { name: 'pasted list', text: paste.value, delimiter: null };
    if (state.source) runList(carter, grid, map, state, false);
  });
  $('sheet').addEventListener('change', () => runList(carter, grid, map, state, true));
  for (const id of ['column', 'lat-column', 'lon-column', 'layout', 'lenient', 'expanded', 'decimal-comma', 'keep-columns']) {
    $(id).addEventListener('change', () => state.source && runList(carter, grid, map, state, false));
  }
  $('failures-only').addEventListener('change', () => {
    state.page = 0;
    showTable(state);
  });
  $('previous').addEventListener('click', () => turnPage(state, -1));
  $('next').addEventListener('click', () => turnPage(state, 1));
  $('download-csv').addEventListener('click', () => download(state, 'csv', carter));
  $('download-geojson').addEventListener('click', () => download(state, 'geojson', carter));
}

function isZip(bytes) {
  return bytes.length > 3 && bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 3 && bytes[3] === 4;
}

// UTF-8 text (its byte-order mark is left to the reader), else Windows-1252.
function decodeText(bytes) {
  try {
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    return new TextDecoder('windows-1252').decode(bytes);
  }
}

function fillSheets(names) {
  const select = $('sheet');
  select.replaceChildren();
  select.disabled = names.length === 0;
  if (names.length === 0) select.append(new Option('(not a workbook)', ''));
  names.forEach((name, index) => select.append(new Option(name, String(index))));
}

function fillColumns(header, columns, keepChoice) {
  for (const [id, direction, key] of [['column', 'toLatLong', 'carter'], ['lat-column', 'toCarter', 'latitude'], ['lon-column', 'toCarter', 'longitude']]) {
    const select = $(id);
    const chosen = keepChoice ? select.value : '';
    select.replaceChildren(new Option('found by its header', ''));
    header.forEach((name, index) => select.append(new Option(`${index + 1}: ${name}`, String(index))));
    select.value = chosen;
    if (!chosen && columns && columns.direction === direction) select.options[columns[key] + 1].selected = true;
  }
}

function status(text) {
  $('list-status').textContent = text;
}

// The table of the source: an .xlsx sheet, delimited text with a header, or plain lines.
async function tableOf(carter, source, progress) {
  if (source.sheets) {
    const index = Number($('sheet').value || 0);
    return readSheetRows(source.sheets[index]?.data ?? []);
  }
  const delimited = await readDelimited(source.text, source.delimiter, progress);
  if (source.isTable || source.delimiter || columnsOf(delimited.header)) return delimited;
  // No header names a column: one coordinate a line, Carter text when the first tells a layout.
  const first = source.text.replace(/^\ufeff/, '').split('\n').find((line) => line.trim() !== '') ?? '';
  let isCarter = true;
  const split = splitLatLong(first);
  if (!split.problem) {
    try {
      carter.parseAngle(split.latitude);
      carter.parseAngle(split.longitude, { longitude: true });
      isCarter = false;
    } catch {
      // Not a latitude and longitude: Carter text, right or wrong.
    }
  }
  return readLines(source.text, isCarter ? 'carter' : 'latlong');
}

async function runList(carter, grid, map, state, newSource) {
  const run = ++state.run;
  const started = state.startedAt ?? performance.now();
  state.startedAt = null;
  const progress = $('progress');
  // Reading the list takes about three fifths of the time, converting it the rest.
  const ReadShare = 0.6;
  progress.hidden = false;
  progress.value = 0;
  status(`Reading ${state.source.name}\u2026`);
  let table;
  try {
    table = await tableOf(carter, state.source, (fraction) => {
      progress.value = ReadShare * fraction;
    });
  } catch (error) {
    if (run === state.run) {
      progress.hidden = true;
      status(`${state.source.name}: ${error.message}`);
    }
    return;
  }
  if (run !== state.run) return;
  let columns = table.hasHeader ? columnsOf(table.header) : table.header[0] === 'carter'
    ? { direction: 'toLatLong', carter: 0 } : { direction: 'toCarter', shared: true, latitude: 0, longitude: 0 };
  if (table.hasHeader) {
    fillColumns(table.header, columns, !newSource);
    const chosen = (id) => ($(id).value === '' ? null : Number($(id).value));
    if (chosen('column') !== null && (!columns || columns.direction === 'toLatLong' || chosen('lat-column') === null)) {
      columns = { direction: 'toLatLong', carter: chosen('column') };
    } else if (chosen('lat-column') !== null || chosen('lon-column') !== null) {
      const latitude = chosen('lat-column') ?? columns?.latitude;
      const longitude = chosen('lon-column') ?? columns?.longitude;
      if (latitude !== undefined && longitude !== undefined) columns = { direction: 'toCarter', latitude, longitude };
    }
  } else {
    fillColumns([], null, false);
  }
  if (!columns) {
    status(`${state.source.name}: no column named carter, or latitude (lat) and longitude (lon, long), any case, in the header; choose the columns`);
    $('results').hidden = true;
    progress.hidden = true;
    return;
  }
  status(`Converting ${table.records.length} rows\u2026`);
  const options = {
    layout: $('layout').value, lenient: $('lenient').checked, expanded: $('expanded').checked,
    decimalComma: $('decimal-comma').checked,
  };
  const result = await convertTable(carter, table, columns, options, (done, total) => {
    progress.value = ReadShare + (1 - ReadShare) * (total === 0 ? 1 : done / total);
  });
  if (run !== state.run) return;
  state.table = table;
  state.result = result;
  state.keepColumns = $('keep-columns').checked;
  state.page = 0;
  state.chosenRow = -1;
  showPoints(grid, map, result);
  showTable(state);
  let failed = 0;
  let empty = 0;
  for (let row = 0; row < result.count; ++row) {
    if (result.errors[row] !== null) ++failed;
    else if (result.blank[row]) ++empty;
  }
  const seconds = (performance.now() - started) / 1000;
  progress.hidden = true;
  const replaced = placeColumns(table.header, addedColumns(result.direction), state.keepColumns).replacedNames;
  status(`${state.source.name}: ${result.count} rows, ${result.count - failed - empty} converted, ${failed} failed`
    + `${empty > 0 ? `, ${empty} empty` : ''} (${seconds.toFixed(2)} s).${replacedNotice(replaced)}`);
  window.carterPage.lastRun = { rows: result.count, failed, seconds };
  document.body.dataset.runs = String(Number(document.body.dataset.runs ?? 0) + 1);
}

// What the page says of the list's columns that the added ones replace.
function replacedNotice(replaced) {
  if (replaced.length === 0) return '';
  const one = replaced.length === 1;
  return ` The list's column${one ? '' : 's'} ${replaced.join(', ')} ${one ? 'holds' : 'hold'} the new values`
    + ' (tick "keep the list\'s own ... columns" to keep the old ones).';
}

function showPoints(grid, map, result) {
  let count = 0;
  for (let row = 0; row < result.count; ++row) if (isConverted(result, row) && result.hasPoint[row]) ++count;
  const x = new Float32Array(count);
  const y = new Float32Array(count);
  const rows = new Int32Array(count);
  let at = 0;
  for (let row = 0; row < result.count; ++row) {
    if (!isConverted(result, row) || !result.hasPoint[row]) continue;
    const longitude = result.longitudes[row];
    const p = grid.toGrid(result.latitudes[row], longitude > 0 ? -longitude : longitude);
    x[at] = p.x;
    y[at] = p.y;
    rows[at++] = row;
  }
  map.setPoints(x, y, rows);
  $('map-status').textContent = `${count} wells on the map.`;
}

function showTable(state) {
  const { table, result } = state;
  $('results').hidden = false;
  const failuresOnly = $('failures-only').checked;
  if (failuresOnly) {
    state.shown = [];
    for (let row = 0; row < result.count; ++row) if (result.errors[row] !== null) state.shown.push(row);
  } else {
    state.shown = null;
  }
  const total = state.shown ? state.shown.length : result.count;
  const pages = Math.max(1, Math.ceil(total / RowsPerPage));
  state.page = Math.min(state.page, pages - 1);
  // The rows shown as the CSV download has them: the added columns in place of the list's own of
  // their names, or after them.
  const first = state.page * RowsPerPage;
  const last = Math.min(total, first + RowsPerPage);
  const rowsShown = [];
  for (let i = first; i < last; ++i) rowsShown.push(state.shown ? state.shown[i] : i);
  const shownTable = { ...table, records: rowsShown.map((row) => table.records[row]) };
  const pick = (values) => rowsShown.map((row) => values[row]);
  const shownResult = {
    ...result, count: rowsShown.length, latitudes: Float64Array.from(pick(result.latitudes)),
    longitudes: Float64Array.from(pick(result.longitudes)), errors: pick(result.errors),
    texts: result.texts && pick(result.texts), blank: pick(result.blank), hasPoint: pick(result.hasPoint),
  };
  const output = outputRows(window.carterPage.carter, shownTable, shownResult, state.keepColumns);
  // The error column: the list's own of that name, or the last.
  const errorAt = output.places.replaces.at(-1);
  const errorColumn = errorAt === -1 ? output.header.length - 1 : errorAt;
  const head = document.createElement('tr');
  for (const name of ['row', ...output.header]) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = name;
    head.append(th);
  }
  document.querySelector('#table thead').replaceChildren(head);
  const body = [];
  rowsShown.forEach((row, i) => {
    const tr = document.createElement('tr');
    tr.tabIndex = 0;
    tr.dataset.row = String(row);
    const failed = result.errors[row] !== null;
    if (failed) tr.className = 'failed';
    if (row === state.chosenRow) tr.classList.add('chosen');
    const cells = [String(row + 1), ...output.row(i)];
    cells.forEach((text, c) => {
      const td = document.createElement(c === 0 ? 'th' : 'td');
      if (c === 0) td.scope = 'row';
      if (c === errorColumn + 1 && failed) td.className = 'error';
      td.textContent = text;
      tr.append(td);
    });
    body.push(tr);
  });
  const tbody = document.querySelector('#table tbody');
  tbody.replaceChildren(...body);
  $('table-caption').textContent = failuresOnly
    ? `Rows that failed: ${total} of ${result.count}` : `Results: ${result.count} rows`;
  $('page-number').textContent = `Page ${state.page + 1} of ${pages}`;
  $('previous').disabled = state.page === 0;
  $('next').disabled = state.page >= pages - 1;
}

function turnPage(state, step) {
  state.page += step;
  showTable(state);
}

// A row chosen in the table: its point ringed on the map.
function chooseRow(state, row) {
  const { map } = window.carterPage;
  state.chosenRow = row;
  for (const tr of document.querySelectorAll('#table tbody tr')) tr.classList.toggle('chosen', Number(tr.dataset.row) === row);
  const onMap = map.chooseRow(row);
  $('map-status').textContent = onMap ? `Row ${row + 1} is ringed on the map.` : `Row ${row + 1} has no point on the map.`;
}

document.addEventListener('focusin', (event) => {
  const tr = event.target.closest?.('#table tbody tr');
  if (tr && window.carterPage) chooseRow(window.carterPage.state, Number(tr.dataset.row));
});
document.addEventListener('click', (event) => {
  const tr = event.target.closest?.('#table tbody tr');
  if (tr && window.carterPage) chooseRow(window.carterPage.state, Number(tr.dataset.row));
});

// A point under the mouse or stepped to: its row beside it and in the live region.
function showPointRow(state, row, pixel) {
  const tooltip = $('tooltip');
  if (row < 0 || !state.table) {
    tooltip.hidden = true;
    return;
  }
  const fields = state.table.records[row];
  const text = `Row ${row + 1}: ${fields.join(', ')}`;
  tooltip.textContent = text;
  const canvas = $('map');
  const box = canvas.getBoundingClientRect();
  tooltip.style.left = `${(pixel.x * box.width) / canvas.width + 10}px`;
  tooltip.style.top = `${(pixel.y * box.height) / canvas.height + 10}px`;
  tooltip.hidden = false;
  $('map-status').textContent = text;
}

function download(state, format, carter) {
  if (!state.result) return;
  const options = { keepColumns: state.keepColumns };
  const pieces = format === 'csv' ? writeCsv(carter, state.table, state.result, options)
    : writeGeoJson(carter, state.table, state.result, options);
  const blob = new Blob(pieces, { type: format === 'csv' ? 'text/csv' : 'application/geo+json' });
  const base = state.source.name.replace(/\.[^.]*$/, '').replace(/[^\w.-]+/g, '-') || 'wells';
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = `${base}-${state.result.direction === 'toLatLong' ? 'located' : 'carter'}.${format}`;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

start().catch((error) => {
  document.body.dataset.ready = 'failed';
  status(`The engine could not start: ${error.message}`);
});
