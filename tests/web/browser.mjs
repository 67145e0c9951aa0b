// Debian's chromium, headless, and the built page served from this machine alone: what the browser
// test, the page's screenshot and the Play latency benchmark share.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';

import puppeteer from 'puppeteer-core';

const ContentTypes = { '.html': 'text/html; charset=utf-8', '.wasm': 'application/wasm' };

// Serves the files of folder on 127.0.0.1 at a free port, as any static host would.
export async function Serve(folder) {
  const server = createServer((request, response) => {
    const path = normalize(join(folder, decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname)));
    let file = path.endsWith(sep) ? join(path, 'index.html') : path;
    if (!file.startsWith(folder) || request.method !== 'GET') {
      response.writeHead(404).end();
      return;
    }
    try {
      if (statSync(file).isDirectory()) file = join(file, 'index.html');
      const body = readFileSync(file);
      response.writeHead(200, { 'Content-Type': ContentTypes[extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((done) => server.close(done)) };
}

// The browser: ZELVAN_CHROMIUM when set, else chromium on PATH.
export function ChromiumPath() {
  if (process.env.ZELVAN_CHROMIUM) return process.env.ZELVAN_CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('chromium is not on PATH and ZELVAN_CHROMIUM is not set (scripts/install-deps.sh installs it)');
  }
}

// Exactly these flags and nothing of puppeteer's own: headless, no network of the browser's own,
// a profile of its own that goes away with it. The sandbox needs a user other than root.
export async function LaunchChromium() {
  const profile = mkdtempSync(join(tmpdir(), 'zelvan-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: ChromiumPath(),
    ignoreDefaultArgs: true,
    args,
    pipe: true,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Opens the page and waits until its module has loaded; prepare(page) runs before it loads. The
// drafts an earlier page kept in the browser's storage are cleared first, at every load of the
// page, unless keepDrafts.
export async function OpenPage(browser, url, { viewport = { width: 1000, height: 900 }, prepare, keepDrafts = false } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (!keepDrafts) await page.evaluateOnNewDocument(() => globalThis.localStorage?.clear());
  await prepare?.(page);
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 10_000 });
  return page;
}
