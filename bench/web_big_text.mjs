// A big paste in the built page in headless chromium: 1 MB of RTTTL text with 50,000 skipped parts,
// one ringtone of lines and one single line. Prints, each measured inside the page from the event
// to the frame after it: the paste to its marks, a key press after it, the reading once typing
// pauses, Fix, Play to its first sound, and the module's memory before, while playing, after and
// once a short ringtone has replaced the big one. Run on demand,
// after the web build:
//   node bench/web_big_text.mjs [SITE-FOLDER]
import { LaunchChromium, OpenPage, Serve } from '../tests/web/browser.mjs';

const [site = 'build/web/site'] = process.argv.slice(2);
const Size = 1_000_000;
// Twenty bytes with one dot after the octave in each: 50,000 skipped parts in 1 MB.
const Group = 'c,d,e,f,g,a,b,c6.,d,';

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

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(0)} ms`;

const server = await Serve(`${process.cwd()}/${site}`.replace(/^\/\//, '/'));
const browser = await LaunchChromium();
try {
  for (const [label, lines] of [
    ['lines of 80 bytes', true],
    ['one line', false],
  ]) {
    const page = await OpenPage(browser, server.url, {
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
          // From an event's time stamp to the frame after the work it caused.
          window.untilFrame = (from) =>
            new Promise((done) => requestAnimationFrame(() => setTimeout(() => done(performance.now() - from), 0)));
        }),
    });

    const text = bigText(lines);
    const memoryBefore = await page.evaluate(() => window.moduleMemory.buffer.byteLength);
    const paste = await page.evaluate(async (text) => {
      const box = document.getElementById('ringtone');
      const from = performance.now();
      box.value = text;
      box.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste' }));
      const took = await window.untilFrame(from);
      return { took, marks: CSS.highlights.get('zelvan-skipped').size, summary: document.getElementById('summary').textContent };
    }, text);
    console.log(`${label}, ${text.length} bytes: ${paste.summary.slice(0, 90)}`);
    console.log(`  paste to marks shown: ${ms(paste.took)} (${paste.marks} marks)`);

    // Key presses in a row, a little apart, and the reading after each once typing pauses.
    await page.evaluate(() => {
      window.keys = [];
      document.getElementById('ringtone').addEventListener('keydown', (event) => {
        window.untilFrame(event.timeStamp).then((took) => window.keys.push(took));
      });
    });
    await page.focus('#ringtone');
    await page.keyboard.press('End');
    for (let i = 0; i < 5; i++) {
      await page.keyboard.press('x');
      await new Promise((done) => setTimeout(done, 60));
    }
    const keys = await page.evaluate(() => window.keys);
    console.log(`  key press to frame, 5 in a row: median ${ms(median(keys))}, worst ${ms(Math.max(...keys))}`);
    const reread = await page.evaluate(async () => {
      const from = performance.now();
      await new Promise((done) => {
        const marks = document.getElementById('marks');
        const wait = () => (marks.classList.contains('stale') ? setTimeout(wait, 1) : window.untilFrame(0).then(done));
        wait();
      });
      return performance.now() - from;
    });
    console.log(`  marks back after the pause in typing: ${ms(reread)} after the last key's frame (of which 300 ms the pause)`);

    const fix = await page.evaluate(async () => {
      const from = performance.now();
      document.getElementById('fix').click();
      const took = await window.untilFrame(from);
      return { took, status: document.getElementById('status').textContent };
    });
    console.log(`  Fix to frame: ${ms(fix.took)} (${fix.status})`);

    const play = await page.evaluate(async () => {
      const from = performance.now();
      document.getElementById('play').click();
      const first = window.firstStart - from;
      await new Promise((done) => setTimeout(done, 500));
      const playing = window.moduleMemory.buffer.byteLength;
      document.getElementById('stop').click();
      return { first, playing, status: document.getElementById('status').textContent };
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
    console.log(`  Play to its first piece started: ${play.first.toFixed(1)} ms`);
    console.log(
      `  module memory: ${(memoryBefore / 2 ** 20).toFixed(1)} MB at start, ${(play.playing / 2 ** 20).toFixed(1)} MB while playing, ` +
        `${(memoryAfter / 2 ** 20).toFixed(1)} MB after Stop, ${(memoryShort / 2 ** 20).toFixed(1)} MB once a short ringtone replaces it`,
    );
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
