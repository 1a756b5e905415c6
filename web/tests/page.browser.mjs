// The page in a real browser, opened from a file and served over loopback HTTP: typed texts,
// pasted, dropped and chosen lists, downloads against the built carter program's own output,
// the map, keyboard-only use, accessibility, and no request leaving the page.
import { test, expect } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { readFileSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import writeXlsxFile from 'write-excel-file/node';

const site = resolve(process.env.CARTER_SITE ?? '../build/web/site');
const program = resolve(process.env.CARTER_PROGRAM ?? '../build/release/carter');
const scratch = mkdtempSync(join(tmpdir(), 'carter-page-'));

// The carter program's output for a file: its standard output, whatever its exit status.
function native(args, input) {
  const file = join(scratch, `in-${Math.random().toString(36).slice(2)}`);
  writeFileSync(file, input);
  try {
    return execFileSync(program, [...args, '-i', file], { stdio: ['ignore', 'pipe', 'ignore'] });
  } catch (error) {
    if (error.status === 1) return error.stdout;
    throw error;
  }
}

let server;
let httpOrigin;
test.beforeAll(async () => {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css' };
  server = createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname.replace(/^\/$/, '/index.html');
    try {
      const body = readFileSync(join(site, name.replace(/\.\./g, '')));
      response.writeHead(200, { 'content-type': types[extname(name)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  httpOrigin = `http://127.0.0.1:${server.address().port}`;
});
test.afterAll(() => server?.close());

const origins = { file: () => `file://${site}/index.html`, http: () => `${httpOrigin}/index.html` };

// Opens the page; every request it makes must stay within its own folder or server.
async function open(page, origin) {
  const foreign = [];
  page.on('request', (request) => {
    const url = request.url();
    if (!(url.startsWith(`file://${site}/`) || url.startsWith(`${httpOrigin}/`))) foreign.push(url);
  });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(origins[origin]());
  await expect(page.locator('body')).toHaveAttribute('data-ready', 'true');
  return { foreign, errors };
}

async function runs(page) {
  return Number((await page.locator('body').getAttribute('data-runs')) ?? 0);
}

async function afterRun(page, before) {
  await expect.poll(() => runs(page)).toBeGreaterThan(before);
}

async function downloaded(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return readFileSync(await download.path());
}

const Wells = 'API,Carter,Operator\n'
  + '16-001-00001,1200FNL 300FEL 10-C-23,"Smith, J."\n'
  + '16-001-00002,0450FSL1200FWL05 C34,"Jones ""the elder"""\n'
  + '16-001-00003,1200FNL 300FNL 10-C-23,Jones\n'
  + '16-001-00004,"10-C-23 1200FNL 300FEL",Jones\n'
  + '16-001-00005,1200FNL 300FEL 10-GG-91,"two\nlines"\n'
  + '16-001-00006,0450FSL1200FWL05 C34\n'
  + '16-001-00007,"1200FNL 300FEL 10-C-23 plugged",Jones\n';

for (const origin of Object.keys(origins)) {
  test.describe(`opened ${origin === 'file' ? 'from a file' : 'over HTTP'}`, () => {
    test('typed texts convert both ways, with the program\'s numbers and messages', async ({ page }) => {
      const { foreign, errors } = await open(page, origin);
      const cases = [
        ['1200FNL 300FEL 10-C-23', ['Latitude (NAD27): 36.730037', 'Longitude (NAD27): -87.584357', 'Carter coordinate: 1200FNL0300FEL10 C23', 'Expanded form: 1200 FNL x 0300 FEL 10- C-23']],
        ['10-C-23 1200FNL 300FEL', ['Latitude (NAD27): 36.730037']],
        ['1200FNL 300FNL 10-C-23', ['Error: east or west footages missing']],
        ['1200FNL 300FEL 10-GG-91', ['5-minute section, "GG-91", is not in Kentucky']],
        ['37.51, -85.03', ['Carter coordinate: 2427FNL0967FWL22 M54', 'Expanded form: 2427 FNL x 0967 FWL 22- M-54']],
        ['37.51 -85.03', ['Carter coordinate: 2427FNL0967FWL22 M54']],
        ['40, -85', ['Latitude  40.000000 is outside of Kentucky']],
        ['37 30 36, 85d1m48s', ['Carter coordinate: 2427FNL0967FWL22 M54', 'Latitude, longitude (NAD27): 37.510000, 85.030000']],
        ['37 30 36 -85 1 48', ['Carter coordinate: 2427FNL0967FWL22 M54']],
        ['37 61, -85.03', ['Bad input for latitude, "37 61": Bad number of minutes']],
        ['37.51, 85 1 60', ['Bad input for longitude, "85 1 60": Bad number of seconds']],
        ['37.5.5, -85', ['Bad input for latitude, "37.5.5"']],
      ];
      for (const [text, lines] of cases) {
        await page.fill('#coordinate', text);
        for (const line of lines) await expect(page.locator('#one-result')).toContainText(line);
      }
      await page.fill('#coordinate', '1200FNL 300FEL 10-C-23');
      await expect(page.locator('#picture')).toBeVisible();
      await expect(page.locator('#picture title')).toContainText('Section C-23');
      expect(foreign).toEqual([]);
      expect(errors).toEqual([]);
    });

    test('a pasted CSV with quotes and failing rows: table, filter, map and both downloads', async ({ page }) => {
      const { foreign } = await open(page, origin);
      const before = await runs(page);
      await page.fill('#paste', Wells);
      await afterRun(page, before);
      await expect(page.locator('#list-status')).toContainText('7 rows, 3 converted, 4 failed');
      await expect(page.locator('#table tbody tr')).toHaveCount(7);
      await page.check('#failures-only');
      await expect(page.locator('#table tbody tr')).toHaveCount(4);
      await expect(page.locator('#table tbody')).toContainText('record has 2 fields, the header 3');
      await expect(page.locator('#table tbody')).toContainText('Unexpected text after Carter coordinate, "plugged"');
      expect(await page.evaluate(() => window.carterPage.map.pointCount())).toBe(3);
      expect((await downloaded(page, '#download-csv')).equals(native(['to-latlong', '--from', 'csv', '--to', 'csv'], Wells))).toBe(true);
      expect((await downloaded(page, '#download-geojson')).equals(native(['to-latlong', '--from', 'csv', '--to', 'geojson'], Wells))).toBe(true);
      expect(foreign).toEqual([]);
    });

    test('a dropped CSV with a byte-order mark, CR LF line ends and Excel\'s empty rows at its end', async ({ page }) => {
      const { foreign } = await open(page, origin);
      const text = '\ufeff' + Wells.replace(/\n/g, '\r\n') + ',,\r\n,,\r\n';
      const before = await runs(page);
      const transfer = await page.evaluateHandle((content) => {
        const data = new DataTransfer();
        data.items.add(new File([content], 'wells.csv', { type: 'text/csv' }));
        return data;
      }, text);
      await page.dispatchEvent('#drop', 'drop', { dataTransfer: transfer });
      await afterRun(page, before);
      await expect(page.locator('#list-status')).toContainText('9 rows, 3 converted, 4 failed, 2 empty');
      const expected = native(['to-latlong', '--from', 'csv', '--to', 'csv'], text);
      expect((await downloaded(page, '#download-csv')).toString()).toBe(expected.toString());
      expect((await downloaded(page, '#download-geojson')).toString())
        .toBe(native(['to-latlong', '--from', 'csv', '--to', 'geojson'], text).toString());
      expect(foreign).toEqual([]);
    });

    test('a chosen TSV file and a list of latitudes and longitudes', async ({ page }) => {
      const { foreign } = await open(page, origin);
      const tsv = 'id\tcarter\n1\t1200FNL 300FEL 10-C-23\n2\tnot a coordinate\n3\t0450FSL1200FWL05 C34\n';
      let before = await runs(page);
      await page.setInputFiles('#file', { name: 'wells.tsv', mimeType: 'text/tab-separated-values', buffer: Buffer.from(tsv) });
      await afterRun(page, before);
      expect((await downloaded(page, '#download-csv')).toString()).toBe(native(['to-latlong', '--from', 'tsv', '--to', 'csv'], tsv).toString());
      const points = 'name,lat,lon\na,37.51,-85.03\nb,40,-85\nc,abc,-85\nd,36.73,87.58\n';
      before = await runs(page);
      await page.setInputFiles('#file', { name: 'points.csv', mimeType: 'text/csv', buffer: Buffer.from(points) });
      await afterRun(page, before);
      expect((await downloaded(page, '#download-csv')).toString()).toBe(native(['to-carter', '--from', 'csv', '--to', 'csv'], points).toString());
      expect((await downloaded(page, '#download-geojson')).toString()).toBe(native(['to-carter', '--from', 'csv', '--to', 'geojson'], points).toString());
      expect(foreign).toEqual([]);
    });

    test('an .xlsx workbook made here, its first sheet', async ({ page }) => {
      const { foreign } = await open(page, origin);
      const rows = [['API', 'Carter', 'Depth'], ['16-001-00001', '1200FNL 300FEL 10-C-23', 1200.5], ['16-001-00002', '1200FNL 300FNL 10-C-23', 800]];
      const file = join(scratch, 'wells.xlsx');
      writeFileSync(file, await writeXlsxFile(rows.map((row) => row.map((value) => ({ value })))).toBuffer());
      const before = await runs(page);
      await page.setInputFiles('#file', file);
      await afterRun(page, before);
      const csv = rows.map((row) => row.join(',')).join('\n') + '\n';
      expect((await downloaded(page, '#download-csv')).toString()).toBe(native(['to-latlong', '--from', 'csv', '--to', 'csv'], csv).toString());
      expect(foreign).toEqual([]);
    });
  });
}

test('each Carter text of a list is read in its own layout unless one is chosen', async ({ page }) => {
  await open(page, 'file');
  const list = 'carter\n1200FNL 300FEL 10-C-23\n10-C-23 1200FNL 300FEL\n';
  let before = await runs(page);
  await page.fill('#paste', list);
  await afterRun(page, before);
  await expect(page.locator('#list-status')).toContainText('2 rows, 2 converted, 0 failed');
  await expect(page.locator('#table tbody tr').nth(1)).toContainText('36.730037');
  before = await runs(page);
  await page.selectOption('#layout', 'feetFirst');
  await afterRun(page, before);
  await expect(page.locator('#list-status')).toContainText('2 rows, 1 converted, 1 failed');
});

// Lists given as files, each with the page's options (checkboxes ticked, a layout chosen) and
// the program's options that mean the same: both downloads as the program writes them.
const exports = resolve('../tests/fixtures/exports');
const fromExports = (name) => readFileSync(join(exports, name));
const carterOwnOutput = () => native(['to-latlong', '--from', 'csv', '--to', 'csv'], Wells);
const fileCases = [
  // Spreadsheet exports: a byte-order mark and CR LF, two Carter columns, an empty row.
  ['wells-excel-utf8.csv', () => fromExports('wells-excel-utf8.csv'), [], ['to-latlong', '--from', 'csv']],
  ['wells-windows-1252.csv', () => fromExports('wells-windows-1252.csv'), [], ['to-latlong', '--from', 'csv', '--encoding', 'cp1252']],
  ['wells-mixed-layouts.txt', () => fromExports('wells-mixed-layouts.txt'), [], ['to-latlong']],
  ['points-dms.tsv', () => fromExports('points-dms.tsv'), [], ['to-carter', '--from', 'tsv']],
  // Semicolons and decimal commas: refused until the page is told, as the program is.
  ['points-european.csv', () => fromExports('points-european.csv'), [], ['to-carter', '--from', 'csv', '--delimiter', ';']],
  ['points-european.csv', () => fromExports('points-european.csv'), ['#decimal-comma'], ['to-carter', '--from', 'csv', '--delimiter', ';', '--decimal-comma']],
  // carter's own output run again: its latitude, longitude and error columns replaced, or kept.
  ['located.csv', carterOwnOutput, [], ['to-latlong', '--from', 'csv']],
  ['located.csv', carterOwnOutput, ['#keep-columns'], ['to-latlong', '--from', 'csv', '--keep-columns']],
  // A layout chosen: the texts of the other layout fail and say so.
  ['wells.csv', () => Buffer.from(Wells), ['sectionFirst'], ['to-latlong', '--from', 'csv', '--layout', 'section-first']],
  // Points as people write them, missing values, an error column replaced.
  ['points.csv', () => Buffer.from('name,Latitude,Longitude,Error\na,37°30′36″N,85°1′48″W,old\nb,,-85,\nc,37.51,\nd,"37,51",-85.03,\n'
    + 'e,N37 30 36,85 1 48 E,\nf,37.51,-85 1 48 W,\ng,37.51, ,\n,,,\n'), [], ['to-carter', '--from', 'csv']],
  // Plain lines: comments and blank lines, text after a tab, cs2cs's lines of two numbers and more.
  ['wells.txt', () => Buffer.from('1200FNL 300FEL 10-C-23\n# a note\n\n10-C-23 1200FNL 300FEL\tW1 x\nABC\n'), [], ['to-latlong']],
  ['points.txt', () => Buffer.from('37.51 -85.03\n37.51 -85.03 W1 note\n# c\n\n37 30 36 -85 1 48 x\n37.51, -85.03\n'), [], ['to-carter']],
];

test('lists given as files download as the program writes them, options and all', async ({ page }) => {
  for (const [name, content, options, args] of fileCases) {
    const bytes = content();
    // A fresh page, given the options of the case alone before its list.
    const { foreign } = await open(page, 'file');
    for (const box of ['#decimal-comma', '#keep-columns']) await page.setChecked(box, options.includes(box));
    await page.selectOption('#layout', options.find((o) => !o.startsWith('#')) ?? 'auto');
    const before = await runs(page);
    await page.setInputFiles('#file', { name, mimeType: 'text/plain', buffer: bytes });
    await afterRun(page, before);
    const label = `${name} ${options.join(' ')}`;
    expect((await downloaded(page, '#download-csv')).toString(), label).toBe(native([...args, '--to', 'csv'], bytes).toString());
    expect((await downloaded(page, '#download-geojson')).toString(), label).toBe(native([...args, '--to', 'geojson'], bytes).toString());
    expect(foreign).toEqual([]);
  }
});

test('a list whose columns the new values replace says so', async ({ page }) => {
  await open(page, 'file');
  const before = await runs(page);
  await page.fill('#paste', carterOwnOutput().toString());
  await afterRun(page, before);
  await expect(page.locator('#list-status')).toContainText("The list's columns latitude, longitude, error hold the new values");
  await expect(page.locator('#table thead th')).toHaveText(['row', 'API', 'Carter', 'Operator', 'latitude', 'longitude', 'error']);
});

test('the map shows a point for each converted row, and its row on hover', async ({ page }) => {
  await open(page, 'file');
  const before = await runs(page);
  await page.fill('#paste', 'carter\n1200FNL 300FEL 10-C-23\n0450FSL1200FWL05 C34\nbad\n2427FNL0967FWL22 M54\n');
  await afterRun(page, before);
  expect(await page.evaluate(() => window.carterPage.map.pointCount())).toBe(3);
  await page.locator('#map').scrollIntoViewIfNeeded();
  const pixel = await page.evaluate(() => window.carterPage.map.pixelOfRow(3));
  const box = await page.locator('#map').boundingBox();
  const size = await page.evaluate(() => ({ w: document.getElementById('map').width, h: document.getElementById('map').height }));
  await page.mouse.move(box.x + pixel.x * box.width / size.w, box.y + pixel.y * box.height / size.h);
  await expect(page.locator('#tooltip')).toContainText('Row 4: 2427FNL0967FWL22 M54');
});

test('keyboard alone: type, paste, walk the rows and the map', async ({ page }) => {
  await open(page, 'file');
  await page.keyboard.press('Tab');
  await expect(page.locator('#coordinate')).toBeFocused();
  await page.keyboard.type('37.51, -85.03');
  await expect(page.locator('#one-result')).toContainText('2427FNL0967FWL22 M54');
  await page.keyboard.press('Tab');
  await expect(page.locator('#paste')).toBeFocused();
  const before = await runs(page);
  await page.keyboard.insertText('carter\n1200FNL 300FEL 10-C-23\n0450FSL1200FWL05 C34\n');
  await afterRun(page, before);
  // On to the first row of the results.
  for (let i = 0; i < 30 && !(await page.evaluate(() => document.activeElement?.matches('#table tbody tr'))); ++i) {
    await page.keyboard.press('Tab');
  }
  await expect(page.locator('#map-status')).toHaveText('Row 1 is ringed on the map.');
  await page.keyboard.press('Tab');
  await expect(page.locator('#map-status')).toHaveText('Row 2 is ringed on the map.');
  await page.focus('#map');
  await page.keyboard.press('n');
  await expect(page.locator('#map-status')).toHaveText('Row 1: 1200FNL 300FEL 10-C-23');
});

test('no serious accessibility violations (axe-core)', async ({ browser }) => {
  const context = await browser.newContext({ bypassCSP: true });
  const page = await context.newPage();
  // Over HTTP: from a file, axe-core cannot read the style sheet it checks.
  await open(page, 'http');
  const before = await runs(page);
  await page.fill('#coordinate', '1200FNL 300FEL 10-C-23');
  await page.fill('#paste', Wells);
  await afterRun(page, before);
  await page.addScriptTag({ path: resolve('node_modules/axe-core/axe.min.js') });
  const result = await page.evaluate(() => window.axe.run());
  const serious = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  expect(serious.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`)).toEqual([]);
  await context.close();
});
