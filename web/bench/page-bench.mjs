// The page on a million rows (and on 100,000) in headless Chromium, beside the native command
// line on the same CSV file: the time from the file given to the page until its table and map
// show, and the program's wall time for `carter to-latlong --from csv --to csv`.
// Usage: node bench/page-bench.mjs [SITE_DIR] [PROGRAM]
import { chromium } from 'playwright';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const site = resolve(process.argv[2] ?? '../build/web/site');
const program = resolve(process.argv[3] ?? '../build/release/carter');
const scratch = mkdtempSync(join(tmpdir(), 'carter-bench-'));

function wells(rows) {
  const lines = ['API,Carter,Operator'];
  const texts = ['1200FNL 300FEL 10-C-23', '0450FSL1200FWL05 C34', '2427FNL0967FWL22 M54', '1200FNL 300FNL 10-C-23'];
  for (let i = 0; i < rows; ++i) lines.push(`16-001-${String(i).padStart(6, '0')},${texts[i % 4]},Operator ${i % 97}`);
  return lines.join('\n') + '\n';
}

const browser = await chromium.launch({ executablePath: process.env.CARTER_CHROMIUM ?? '/usr/bin/chromium' });
for (const rows of [100000, 1000000]) {
  const file = join(scratch, `wells-${rows}.csv`);
  writeFileSync(file, wells(rows));
  let started = process.hrtime.bigint();
  try {
    execFileSync(program, ['to-latlong', '--from', 'csv', '--to', 'csv', '-i', file, '-o', join(scratch, 'out.csv')], { stdio: 'ignore' });
  } catch (error) {
    if (error.status !== 1) throw error;
  }
  const nativeSeconds = Number(process.hrtime.bigint() - started) / 1e9;
  const page = await browser.newPage();
  await page.goto(`file://${site}/index.html`);
  await page.waitForSelector('body[data-ready=true]');
  const best = [];
  for (let run = 0; run < 3; ++run) {
    const before = Number((await page.locator('body').getAttribute('data-runs')) ?? 0);
    await page.setInputFiles('#file', []);
    await page.setInputFiles('#file', file);
    await page.waitForFunction((n) => Number(document.body.dataset.runs ?? 0) > n, before, { timeout: 120000 });
    best.push(await page.evaluate(() => window.carterPage.lastRun.seconds));
  }
  await page.close();
  console.log(`${rows} rows: page ${Math.min(...best).toFixed(3)} s (best of 3: ${best.map((s) => s.toFixed(3)).join(', ')}), native command line ${nativeSeconds.toFixed(3)} s`);
}
await browser.close();
