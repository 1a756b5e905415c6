// Makes the site folder: the page (index.html, page.js, style.css) and the npm package carter
// (package.json, carter.mjs, carter.d.ts, README.md), side by side. The engine script comes from
// the emscripten build; esbuild bundles it with the module and the page's libraries.
// Usage: node make-site.mjs WEB_SOURCE_DIR ENGINE_SCRIPT STAGE_DIR SITE_DIR
import { copyFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, join } from 'node:path';

const [webDir, engineScript, stageDir, siteDir] = process.argv.slice(2);
const require = createRequire(join(webDir, 'package.json'));
const esbuild = require('esbuild');

mkdirSync(stageDir, { recursive: true });
mkdirSync(siteDir, { recursive: true });
const sourceDir = join(webDir, 'src');
for (const name of readdirSync(sourceDir)) {
  if (/\.(js|html|css|d\.ts)$/.test(name)) copyFileSync(join(sourceDir, name), join(stageDir, name));
}
if (basename(engineScript) !== 'carter-engine.js') {
  copyFileSync(engineScript, join(stageDir, 'carter-engine.js'));
}

const common = {
  bundle: true,
  minify: true,
  target: 'es2020',
  legalComments: 'eof',
  nodePaths: [join(webDir, 'node_modules')],
  logLevel: 'warning',
};
// The module: an ES module for browsers and Node 18 and later.
await esbuild.build({
  ...common,
  entryPoints: [join(stageDir, 'carter.js')],
  outfile: join(siteDir, 'carter.mjs'),
  format: 'esm',
  platform: 'neutral',
});
// The page: one classic script, which a page opened from a file may run.
await esbuild.build({
  ...common,
  entryPoints: [join(stageDir, 'page.js')],
  outfile: join(siteDir, 'page.js'),
  format: 'iife',
  platform: 'browser',
  mainFields: ['browser', 'module', 'main'],
});
for (const name of ['index.html', 'style.css', 'carter.d.ts']) {
  copyFileSync(join(stageDir, name), join(siteDir, name));
}
copyFileSync(join(webDir, 'README.md'), join(siteDir, 'README.md'));

// The package's manifest without what only the build needs.
const manifest = JSON.parse(readFileSync(join(webDir, 'package.json'), 'utf8'));
delete manifest.devDependencies;
delete manifest.scripts;
delete manifest.private;
writeFileSync(join(siteDir, 'package.json'), JSON.stringify(manifest, null, 2) + '\n');
