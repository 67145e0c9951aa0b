// The page's picture for the README: a melody of the library with skipped parts added, a stretch
// of it playing over and over, its note lit in the text and in the picture of the notes.
//   node tests/web/screenshot.mjs SITE-FOLDER OUTPUT.png
import { LaunchChromium, OpenPage, Serve } from './browser.mjs';

const [folder, output] = process.argv.slice(2);
if (!folder || !output) {
  console.error('usage: node screenshot.mjs SITE-FOLDER OUTPUT.png');
  process.exit(2);
}
const server = await Serve(folder);
const browser = await LaunchChromium();
try {
  const page = await OpenPage(browser, server.url, { viewport: { width: 900, height: 1180 } });
  await page.click('.examples button');
  await page.focus('#ringtone');
  await page.keyboard.press('End');
  // Two faults for the marks: a dot after the octave and a duration of none of the six.
  await page.keyboard.sendCharacter(',8e6.,3g,4c6');
  // A drag across the picture: its notes play over and over, shaded, the one playing lit.
  const roll = await page.$eval('#roll', (canvas) => {
    const { left, top, width, height } = canvas.getBoundingClientRect();
    return { left, top, width, height };
  });
  await page.mouse.move(roll.left + roll.width * 0.3, roll.top + roll.height / 2);
  await page.mouse.down();
  await page.mouse.move(roll.left + roll.width * 0.62, roll.top + roll.height / 2, { steps: 5 });
  await page.mouse.up();
  await page.waitForFunction(() => /Playing/.test(document.getElementById('status').textContent));
  await new Promise((done) => setTimeout(done, 700));
  await page.mouse.move(0, 0);
  await page.screenshot({ path: output });
  await page.click('#stop');
} finally {
  await browser.close();
  await server.close();
}
