// Makes the page one file that works opened from disk as well as from any host: the style, the
// script and the module go inside it, and the policy allows exactly those (by their hashes) and
// nothing else, no request of any kind.
//   node make_page.mjs MODULE.wasm OUTPUT.html
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [modulePath, outputPath] = process.argv.slice(2);
if (!modulePath || !outputPath) {
  console.error('usage: node make_page.mjs MODULE.wasm OUTPUT.html');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const source = (name) => readFileSync(join(here, name), 'utf8');

// One classic script: the glue and the library without their exports, the page without its
// imports, and the module.
const glue = source('zelvan.js').replace(/^export /gm, '');
const library = source('library.js').replace(/^export /gm, '');
const page = source('page.js').replace(/^import [^;]* from '\.\/[a-z_]+\.js';\n/gm, '');
const moduleBase64 = readFileSync(modulePath).toString('base64');
const script = `'use strict';
(() => {
const ModuleBytes = Uint8Array.from(atob('${moduleBase64}'), (c) => c.charCodeAt(0));
${glue}
${library}
${page}
})();
`;
const style = source('page.css');
for (const [name, text] of [['script', script], ['style', style]])
  if (text.includes(`</${name}`)) throw new Error(`the ${name} would end its own element`);

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
// 'wasm-unsafe-eval' lets the page compile its own module and allows no eval of script text.
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

const template = source('page.html');
const html = template
  .replace('@POLICY@', () => policy)
  .replace('@STYLE@', () => style)
  .replace('@SCRIPT@', () => script);
mkdirSync(dirname(outputPath), { recursive: true });
writeFileSync(outputPath, html);
