// A big paste in the built page in headless chromium: 1 MB of RTTTL text with 50,000 skipped parts,
// one ringtone of lines and one single line. Measured inside the page from the event to the frame
// after it: the paste to its marks (set as the box's value, and by Ctrl+V from the clipboard), key
// presses after it (letters, and line breaks, which grow the box), the reading once typing pauses,
// Fix, Play to its first sound, and the module's memory before, while playing, after and once a
// short ringtone has replaced the big one. Each round opens every site given in turn, so that
// builds are compared on the same load; the figures are min/median/max over the rounds (the keys:
// over every key of every round). Beside them, the same keys in a bare text box holding the same
// text, in the box's style: the browser's own share of a key press. Run on demand, after the web
// build:
//   node bench/web_big_text.mjs [--rounds N] [SITE-FOLDER...]
import { resolve } from 'node:path';

import { LaunchChromium, OpenPage, Serve } from '../tests/web/browser.mjs';

const args = process.argv.slice(2);
let rounds = 3;
const roundsAt = args.indexOf('--rounds');
if (roundsAt >= 0) rounds = Number(args.splice(roundsAt, 2)[1]);
const sites = args.length > 0 ? args : ['build/web/site'];
const Size = 1_000_000;
// Twenty bytes with one dot after the octave in each: 50,000 skipped parts in 1 MB.
const Group = 'c,d,e,f,g,a,b,c6.,d,';
const Keys = 5;

function bigText(lines) {
  const parts = ['Big:d=4,o=5,b=120:'];
  let length = parts[0].length;
  for (let i = 0; length < Size; i++) {
    const part = lines && i % 4 === 3 ? `${Group}\n` : Group;
    parts.push(part);
    length += part.length;
  }
  return parts.join('');
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const figures = (values, digits = 0) => {
  const s = sorted(values);
  const f = (v) => v.toFixed(digits);
  return `min ${f(s[0])}, median ${f(s[Math.floor(s.length / 2)])}, max ${f(s.at(-1))}`;
};

// From an event's time stamp to the frame after the work it caused.
function untilFrameScript() {
  window.untilFrame = (from) =>
    new Promise((done) => requestAnimationFrame(() => setTimeout(() => done(performance.now() - from), 0)));
}

// From the last key's press to the frame after the marks are back, once typing has paused.
async function untilRead() {
  await new Promise((done) => {
    const marks = document.getElementById('marks');
    const wait = () => (marks.classList.contains('stale') ? setTimeout(wait, 1) : window.untilFrame(0).then(done));
    wait();
  });
  return performance.now() - window.lastKey;
}

// Presses key count times, a little apart, into the focused box; each from its keydown to the frame.
async function pressKeys(page, key) {
  await page.evaluate(() => {
    window.keys = [];
    if (window.keysListened) return;
    window.keysListened = true;
    document.getElementById('ringtone').addEventListener('keydown', (event) => {
      window.lastKey = event.timeStamp;
      window.untilFrame(event.timeStamp).then((took) => window.keys.push(took));
    });
  });
  for (let i = 0; i < Keys; i++) {
    await page.keyboard.press(key);
    await new Promise((done) => setTimeout(done, 60));
  }
  await new Promise((done) => setTimeout(done, 100));
  return page.evaluate(() => window.keys);
}

async function measurePage(browser, url, text) {
  const page = await OpenPage(browser, url, {
    prepare: (page) =>
      page.evaluateOnNewDocument(() => {
        // The module's memory, for its size, and the first sound's start.
        const instantiate = WebAssembly.instantiate;
        WebAssembly.instantiate = async (...args) => {
          const result = await instantiate(...args);
          window.moduleMemory = (result.instance ?? result).exports.memory;
          return result;
        };
        const start = AudioBufferSourceNode.prototype.start;
        AudioBufferSourceNode.prototype.start = function (...args) {
          window.firstStart ??= performance.now();
          return start.apply(this, args);
        };
      }),
  });
  await page.evaluate(untilFrameScript);
  const memoryBefore = await page.evaluate(() => window.moduleMemory.buffer.byteLength);
  const paste = await page.evaluate(async (text) => {
    const box = document.getElementById('ringtone');
    const from = performance.now();
    box.value = text;
    box.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste' }));
    const took = await window.untilFrame(from);
    return { took, marks: CSS.highlights.get('zelvan-skipped').size, summary: document.getElementById('summary').textContent };
  }, text);
  await page.focus('#ringtone');
  await page.keyboard.press('End');
  const keys = await pressKeys(page, 'x');
  // The reading after the keys once typing pauses.
  const reread = await page.evaluate(untilRead);
  const lineBreaks = await pressKeys(page, 'Enter');
  await page.evaluate(untilRead);
  const fix = await page.evaluate(async () => {
    const from = performance.now();
    document.getElementById('fix').click();
    const took = await window.untilFrame(from);
    // The marks and the counts, a frame later.
    const marks = document.getElementById('marks');
    await new Promise((done) => {
      const wait = () => (marks.classList.contains('stale') ? setTimeout(wait, 1) : window.untilFrame(0).then(done));
      wait();
    });
    const marked = performance.now() - from;
    return { took, marked, status: document.getElementById('status').textContent, fixed: document.getElementById('ringtone').value };
  });
  const play = await page.evaluate(async () => {
    const from = performance.now();
    document.getElementById('play').click();
    const first = window.firstStart - from;
    await new Promise((done) => setTimeout(done, 500));
    const playing = window.moduleMemory.buffer.byteLength;
    document.getElementById('stop').click();
    return { first, playing };
  });
  const memoryAfter = await page.evaluate(() => window.moduleMemory.buffer.byteLength);
  // A short ringtone in its place: the memory goes back.
  const memoryShort = await page.evaluate(async () => {
    const box = document.getElementById('ringtone');
    box.value = 'Short:d=4,o=5:c,e,g';
    box.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste' }));
    await new Promise((done) => setTimeout(done, 200));
    return window.moduleMemory.buffer.byteLength;
  });
  await page.close();
  const mb = (bytes) => bytes / 2 ** 20;
  return {
    summary: paste.summary,
    marks: paste.marks,
    fixStatus: fix.status,
    fixed: fix.fixed,
    paste: [paste.took],
    // The End key's press is the first: it moves the cursor only.
    keys: keys.slice(1),
    lineBreaks,
    reread: [reread],
    fix: [fix.took],
    fixMarked: [fix.marked],
    play: [play.first],
    memory: [[mb(memoryBefore), mb(play.playing), mb(memoryAfter), mb(memoryShort)]],
  };
}

// The text pasted as people paste: written to the clipboard, then Ctrl+V into the empty box, from
// the key's press to the frame after its marks.
async function measureClipboardPaste(browser, url, text) {
  const page = await OpenPage(browser, url);
  await page.evaluate(untilFrameScript);
  await page.evaluate((text) => navigator.clipboard.writeText(text), text);
  await page.focus('#ringtone');
  await page.evaluate(() => {
    window.pasted = null;
    document.getElementById('ringtone').addEventListener('keydown', (event) => {
      window.untilFrame(event.timeStamp).then((took) => (window.pasted = took));
    });
  });
  await page.keyboard.down('Control');
  await page.keyboard.down('v', { commands: ['paste'] });
  await page.keyboard.up('v');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => window.pasted !== null, { timeout: 60_000 });
  const [took, length] = await page.evaluate(() => [window.pasted, document.getElementById('ringtone').value.length]);
  await page.close();
  if (length !== text.length) throw new Error(`Ctrl+V pasted ${length} characters of ${text.length}`);
  return took;
}

// The same keys in a text box alone, styled as the page's box and grown to its text as it is; and
// the text replaced by the one Fix made, as the box's own replacement does it, to the frame.
async function measureBareBox(browser, text, fixed) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 900 });
  await page.setContent(`<!doctype html><style>
    textarea { display: block; box-sizing: border-box; width: 100%; margin: 0; padding: 0.5rem; resize: none;
      overflow: hidden; font: 1rem/1.5 ui-monospace, monospace; white-space: pre-wrap; overflow-wrap: break-word; }
    </style><textarea id="ringtone" rows="6" spellcheck="false"></textarea>`);
  await page.evaluate(untilFrameScript);
  await page.evaluate((text) => {
    const box = document.getElementById('ringtone');
    box.value = text;
    box.style.height = `${box.scrollHeight + 2}px`;
  }, text);
  await page.focus('#ringtone');
  await page.keyboard.press('End');
  const keys = (await pressKeys(page, 'x')).slice(1);
  const replace = await page.evaluate(async (fixed) => {
    const box = document.getElementById('ringtone');
    const from = performance.now();
    box.setRangeText(fixed, 0, box.value.length, 'end');
    box.style.height = `${box.scrollHeight + 2}px`;
    return window.untilFrame(from);
  }, fixed);
  await page.close();
  return { keys, replace };
}

const servers = await Promise.all(sites.map((site) => Serve(resolve(site))));
const browser = await LaunchChromium();
for (const server of servers)
  await browser.defaultBrowserContext().overridePermissions(server.url, ['clipboard-read', 'clipboard-sanitized-write']);
try {
  const shapes = [
    ['lines of 80 bytes', bigText(true)],
    ['one line', bigText(false)],
  ];
  // results[shape][site] gathers every round's figures.
  const results = shapes.map(() => sites.map(() => null));
  const bare = shapes.map(() => []);
  const bareReplace = shapes.map(() => []);
  for (let round = 0; round < rounds; round++) {
    for (const [s, [, text]] of shapes.entries()) {
      for (const [i, server] of servers.entries()) {
        const result = await measurePage(browser, server.url, text);
        result.clipboard = [await measureClipboardPaste(browser, server.url, text)];
        const gathered = results[s][i];
        if (!gathered) results[s][i] = result;
        else for (const key of ['paste', 'clipboard', 'keys', 'lineBreaks', 'reread', 'fix', 'fixMarked', 'play', 'memory']) gathered[key].push(...result[key]);
      }
      const alone = await measureBareBox(browser, text, results[s][0].fixed);
      bare[s].push(...alone.keys);
      bareReplace[s].push(alone.replace);
    }
  }
  console.log(`${rounds} rounds; a shared machine, so the spread is as much its load as the page's.`);
  for (const [s, [label, text]] of shapes.entries()) {
    console.log(`${label}, ${text.length} bytes: ${results[s][0].summary.slice(0, 90)}`);
    for (const [i, site] of sites.entries()) {
      const r = results[s][i];
      if (sites.length > 1) console.log(` ${site}:`);
      console.log(`  paste to marks shown (ms): ${figures(r.paste)} (${r.marks} marks)`);
      console.log(`  Ctrl+V from the clipboard to marks shown (ms): ${figures(r.clipboard)}`);
      console.log(`  key press to frame (ms), ${Keys} a round: ${figures(r.keys)}`);
      console.log(`  line break typed to frame (ms), ${Keys} a round: ${figures(r.lineBreaks)}`);
      console.log(`  marks back, from the last key's press (ms, of which 300 the pause in typing): ${figures(r.reread)}`);
      console.log(`  Fix to frame (ms): ${figures(r.fix)}; to its marks and counts shown: ${figures(r.fixMarked)} (${r.fixStatus})`);
      console.log(`  Play to its first piece started (ms): ${figures(r.play, 1)}`);
      const memory = r.memory.at(-1).map((value) => value.toFixed(1));
      console.log(
        `  module memory (MB, last round): ${memory[0]} at start, ${memory[1]} while playing, ${memory[2]} after Stop, ${memory[3]} once a short ringtone replaces it`,
      );
    }
    console.log(`  the same key presses in a bare text box with the same text (ms): ${figures(bare[s])}`);
    console.log(`  the text replaced by Fix's in a bare text box (ms): ${figures(bareReplace[s])}`);
    // Medians against medians, each side measured in every round, one after the other.
    const median = (values) => sorted(values)[Math.floor(values.length / 2)];
    for (const [i, site] of sites.entries()) {
      const r = results[s][i];
      console.log(
        `  ${sites.length > 1 ? `${site}: ` : ''}key ${(median(r.keys) / median(bare[s])).toFixed(2)}x a bare box's, ` +
          `Fix ${(median(r.fix) / median(bareReplace[s])).toFixed(2)}x its replacement`,
      );
    }
  }
} finally {
  await browser.close();
  await Promise.all(servers.map((server) => server.close()));
}
