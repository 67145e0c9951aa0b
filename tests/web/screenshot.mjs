// The page's picture for the README: a ringtone with skipped parts pasted in.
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
  const page = await OpenPage(browser, server.url, { viewport: { width: 900, height: 860 } });
  await page.focus('#ringtone');
  await page.keyboard.sendCharacter('Popcorn:d=16,o=5,b=160:a,p,g,p,a,p,e,p,c,p,e,p,8a4., p,a,p,g,p,a,p,e,p,c,p,e,p,8a4.,p;c6,p,b,p,c6,p,a,p,b,p,a,p,b,p,g,p,a, p');
  await page.screenshot({ path: output });
} finally {
  await browser.close();
  await server.close();
}
