// The picture of the show's page for the README: hairylar.html from the
// built pages in headless Chromium, past its four pages to the finished
// title page and its end, as a screenshot of the browser's window. Its
// blinking cells stay in their on phase (blink=off), so that a still
// picture shows all of them.
//
//   node tools/web_page_picture.mjs [--web-build DIR] [OUTPUT.png]
//
// Needs `make web` and puppeteer-core (npm ci --prefix tests/web).

import path from 'node:path';

import {
  FindChromium, kAwaitsKeyMark, kRoot, LaunchChromium, LoadPuppeteer, OpenPage, Serve,
  WaitForMarks,
} from '../tests/web/browser.mjs';

const argv = process.argv.slice(2);
let webBuild = 'build-web';
if (argv[0] === '--web-build') {
  webBuild = argv[1];
  argv.splice(0, 2);
}
const output = argv[0] || path.join(kRoot, 'docs', 'pictures', 'web-page.png');

const chromium = FindChromium();
const puppeteer = await LoadPuppeteer();
if (!chromium || !puppeteer) {
  console.error('web_page_picture: needs Chromium and puppeteer-core (npm ci --prefix tests/web)');
  process.exit(1);
}
const site = await Serve([{ prefix: '/', directory: path.join(webBuild, 'web') }]);
const browser = await LaunchChromium(puppeteer, chromium);
const page = await OpenPage(browser, `${site.origin}/hairylar.html?audio=off&blink=off`,
                            { width: 760, height: 520 });
for (let key = 1; key <= 4; ++key) {
  await WaitForMarks(page, kAwaitsKeyMark, key);
  await page.keyboard.press('Space');
}
await WaitForMarks(page, kAwaitsKeyMark, 5, 120000);
await page.keyboard.press('Space');
await page.evaluate(() => window.hairylark.ended);
await page.screenshot({ path: output });
console.log(output);
await browser.close();
site.server.close();
