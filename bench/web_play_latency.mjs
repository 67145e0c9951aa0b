// From the Play click to the sound starting, in the built page in headless chromium: the time from
// the click event to the source's start, plus the latency the audio context reports for getting a
// started sound out (baseLatency + outputLatency). Prints figures; run on demand:
//   node bench/web_play_latency.mjs [SITE-FOLDER]
import { LaunchChromium, OpenPage, Serve } from '../tests/web/browser.mjs';

const [site = 'build/web/site'] = process.argv.slice(2);
const plays = 20;
// A ringtone of about half a minute, as people play them.
const ringtone = `Tune:d=8,o=5:${'c,e,g,c6,e6,4g6,p,'.repeat(20)}1c`;

const server = await Serve(`${process.cwd()}/${site}`.replace(/^\/\//, '/'));
const browser = await LaunchChromium();
try {
  const page = await OpenPage(browser, server.url, {
    prepare: (page) =>
      page.evaluateOnNewDocument(() => {
        window.latencies = [];
        let clicked = 0;
        document.addEventListener('click', (event) => (clicked = event.timeStamp), true);
        const start = AudioBufferSourceNode.prototype.start;
        // The sound goes out in pieces: the first one started after a click is what is heard first.
        AudioBufferSourceNode.prototype.start = function (...args) {
          const started = performance.now();
          const result = start.apply(this, args);
          if (clicked === 0) return result;
          const context = this.context;
          window.latencies.push({ toStart: started - clicked, output: (context.baseLatency + (context.outputLatency || 0)) * 1e3 });
          clicked = 0;
          return result;
        };
      }),
  });
  await page.focus('#ringtone');
  await page.keyboard.sendCharacter(ringtone);
  for (let i = 0; i < plays; i++) {
    await page.click('#play');
    await page.click('#stop');
  }
  const latencies = await page.evaluate(() => window.latencies);
  const total = latencies.map((l) => l.toStart + l.output);
  const warm = total.slice(1).sort((a, b) => a - b);
  const median = warm[Math.floor(warm.length / 2)];
  console.log(`first Play (makes the audio context): ${latencies[0].toStart.toFixed(1)} ms to start + ${latencies[0].output.toFixed(1)} ms output = ${total[0].toFixed(1)} ms`);
  console.log(`next ${warm.length}: median ${median.toFixed(1)} ms, worst ${warm.at(-1).toFixed(1)} ms (to start: median ${latencies.slice(1).map((l) => l.toStart).sort((a, b) => a - b)[Math.floor(warm.length / 2)].toFixed(2)} ms)`);
} finally {
  await browser.close();
  await server.close();
}
