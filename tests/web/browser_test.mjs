// The programs as pages, in Debian's Chromium (headless, through
// puppeteer-core), served from the built folder on 127.0.0.1: their
// canvas pixel for pixel against the native page renderer's PNGs, the
// blink, keys and their scan codes, type-ahead and the break key,
// FLIPSIE's moves and its missing board, a round of SEEDS, the tune's 64
// sounds on the audio clock, the settings in the address, the end of a
// program and its rerun.
//
//   node tests/web/browser_test.mjs    (tests/web/run builds and runs all)
//
// HAIRYLARK_WEB_BUILD (build-web) holds the pages (web/) and the test pages
// (web-tests/); HAIRYLARK_NATIVE_BUILD (build) the native picture tools.
// Where Chromium, the pages or puppeteer-core are missing the tests are
// skipped with a message, but not in CI (CI set): there they fail.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  CompareCanvas, FindChromium, kAwaitsKeyMark, kRoot, LaunchChromium, LoadPuppeteer, Marks,
  OpenPage, ScreenRows, Serve, Sleep, WaitForMarks,
} from './browser.mjs';

const kWebBuild = path.resolve(kRoot, process.env.HAIRYLARK_WEB_BUILD || 'build-web');
const kNativeBuild = path.resolve(kRoot, process.env.HAIRYLARK_NATIVE_BUILD || 'build');
const kPages = path.join(kWebBuild, 'web');
const kTestPages = path.join(kWebBuild, 'web-tests');
const kScreenPictures = path.join(kNativeBuild, 'tools', 'screen_pictures');
const kScreenImage = path.join(kNativeBuild, 'tools', 'screen-image');

const chromium = FindChromium();
const puppeteer = await LoadPuppeteer();
const missing = [
  !chromium && 'Chromium (sudo apt-get install chromium)',
  !puppeteer && 'puppeteer-core (npm ci in tests/web)',
  !fs.existsSync(path.join(kPages, 'hairylar.html')) && `the pages in ${kPages} (make web)`,
  !fs.existsSync(path.join(kTestPages, 'probe.html')) && `the test pages in ${kTestPages}`,
  !fs.existsSync(kScreenPictures) && `${kScreenPictures} (make build, with libpng)`,
].filter(Boolean);
if (missing.length > 0 && process.env.CI) {
  console.error(`browser tests: missing ${missing.join(', ')}`);
  process.exit(1);
}
const skip = missing.length > 0 ? `missing ${missing.join(', ')}` : false;
if (skip) {
  console.log(`browser tests skipped: ${skip}`);
}

// The tune's table: each group's pitches, and its tone and gap ticks.
const kShowTune = [
  { pitches: [392, 349], tone: 103, gap: 34 },
  { pitches: [330, 392, 392, 392, 880, 392, 392, 349, 330, 392, 523, 587, 659, 659, 659],
    tone: 207, gap: 69 },
  { pitches: [392, 392], tone: 103, gap: 34 },
  { pitches: [392, 699, 699, 699, 699, 659, 659, 587, 523, 392, 659, 587], tone: 207, gap: 69 },
  { pitches: [523], tone: 829, gap: 276 },
];
const kTickSeconds = 2048 / 1193182;

// FLIPSIE's keys past the title page, as the native pictures have them.
const kBoardMoves = ['C', '4', 'E', '6', 'H', '2', 'L', '9', 'A', '1', 'F', '5', 'J', '7'];

let browser = null;
let site = null;
let natives = null;

before(async () => {
  if (skip) {
    return;
  }
  natives = fs.mkdtempSync(path.join(os.tmpdir(), 'hairylark-native-'));
  execFileSync(kScreenPictures, ['--board-dir', path.join(kNativeBuild, 'board'), natives]);
  site = await Serve([
    { prefix: '/native/', directory: natives },
    { prefix: '/no-board/', directory: kPages, hidden: ['GAMEGRID.FIG'] },
    // A board cut short: its head promises 4000 bytes, 2000 follow.
    { prefix: '/short-board/', directory: kPages,
      replaced: { 'GAMEGRID.FIG': fs.readFileSync(path.join(kPages, 'GAMEGRID.FIG')).subarray(0, 2007) } },
    { prefix: '/tests/', directory: kTestPages },
    { prefix: '/', directory: kPages },
  ]);
  // The tests run side by side in tabs of one window, of which only one is
  // in front: the others must not be throttled as background tabs are.
  browser = await LaunchChromium(puppeteer, chromium, [
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
  ]);
});

after(async () => {
  if (browser) {
    await browser.close();
  }
  if (site) {
    site.server.close();
  }
  if (natives) {
    fs.rmSync(natives, { recursive: true, force: true });
  }
});

function Url(name) {
  return `${site.origin}/${name}`;
}

async function Open(name, viewport) {
  return OpenPage(browser, Url(name), viewport);
}

// What a promise has given so far: its value, or "pending".
function Settled(promise) {
  return Promise.race([promise, Sleep(50).then(() => 'pending')]);
}

function Ended(page) {
  return page.evaluate(() => Promise.race([
    window.hairylark.ended,
    new Promise((resolve) => setTimeout(() => resolve('pending'), 20)),
  ]));
}

// Presses a key, or a combination such as "Control+C", count times.
async function Press(page, key, count = 1) {
  const parts = key.split('+');
  for (let n = 0; n < count; ++n) {
    for (const part of parts) {
      await page.keyboard.down(part);
    }
    for (const part of [...parts].reverse()) {
      await page.keyboard.up(part);
    }
  }
}

// The canvas shows the native picture NAME.png; a page that blinks shows,
// whenever it is looked at over a second, either phase of NAME-blink.png
// (on at the left, off at the right), and both of them in that time.
async function ExpectNativePicture(page, name, { blinks = false } = {}) {
  if (!blinks) {
    const [difference] = await CompareCanvas(page, [{ url: `/native/${name}.png` }]);
    assert.equal(difference, null, `${name}: ${difference}`);
    return;
  }
  const width = 656;
  const phases = [
    { url: `/native/${name}-blink.png`, left: 0, width },
    { url: `/native/${name}-blink.png`, left: width, width },
  ];
  const seen = [false, false];
  for (let look = 0; look < 30 && !(seen[0] && seen[1] && look > 10); ++look) {
    const [on, off] = await CompareCanvas(page, phases);
    assert.ok(on === null || off === null,
              `${name}, look ${look}: neither phase: on ${on}; off ${off}`);
    seen[on === null ? 0 : 1] = true;
    await Sleep(40);
  }
  assert.deepEqual(seen, [true, true], `${name}: the blink shows both phases`);
}

describe('In Chromium', { skip, concurrency: true }, () => {
describe('HAIRYLAR', { concurrency: true }, () => {
  test('every page and the finished title page as the native renderer draws them, blinking; ' +
       'the tune\'s 64 sounds on their ticks; the end line and a rerun', async () => {
    const page = await Open('hairylar.html');
    assert.match(await page.$eval('#status', (line) => line.textContent),
                 /Press a key to start the sound/);
    for (let number = 1; number <= 4; ++number) {
      await WaitForMarks(page, kAwaitsKeyMark, number);
      await ExpectNativePicture(page, `show-page-${number}`, { blinks: number >= 3 });
      await Press(page, 'Space');
      if (number === 1) {
        assert.doesNotMatch(await page.$eval('#status', (line) => line.textContent),
                            /start the sound/, 'the first key started the sound');
      }
    }
    await WaitForMarks(page, kAwaitsKeyMark, 5, 60000);
    await ExpectNativePicture(page, 'show-title', { blinks: true });

    // Each sound starts on its tick, counted from the first, to the frame
    // of the audio clock; the pitches are the table's.
    const sounds = await page.evaluate(() => window.hairylark.sounds());
    const rate = await page.evaluate(async () => {
      const context = new AudioContext();
      const sampleRate = context.sampleRate;
      await context.close();
      return sampleRate;
    });
    const expected = [];
    let tick = 0;
    for (const group of kShowTune) {
      for (const pitch of group.pitches) {
        expected.push({ frequencyHz: pitch, startTick: tick, ticks: group.tone });
        tick += group.tone;
        expected.push({ frequencyHz: 0, startTick: tick, ticks: group.gap });
        tick += group.gap;
      }
    }
    assert.equal(sounds.length, 64);
    const frame = (ticks) => Math.round(ticks * kTickSeconds * rate);
    for (const [index, sound] of sounds.entries()) {
      const want = expected[index];
      assert.equal(sound.frequencyHz, want.frequencyHz, `sound ${index + 1}'s pitch`);
      const startFrames = (sound.startSeconds - sounds[0].startSeconds) * rate;
      assert.ok(Math.abs(startFrames - frame(want.startTick)) < 1e-6,
                `sound ${index + 1} starts at frame ${startFrames}, its tick at ${frame(want.startTick)}`);
      assert.ok(Math.abs(sound.durationSeconds * rate -
                         (frame(want.startTick + want.ticks) - frame(want.startTick))) < 1e-6,
                `sound ${index + 1}'s length`);
    }

    await Press(page, 'Space');
    assert.equal(await page.evaluate(() => window.hairylark.ended), 'normal');
    assert.match(await page.$eval('#status', (line) => line.textContent), /HAIRYLAR has ended/);
    assert.deepEqual(await page.evaluate(() => window.hairylark.cursor()),
                     { row: 16, column: 1, visible: true });
    await page.bringToFront();  // a click needs the page in front
    await page.click('#status button');
    await WaitForMarks(page, kAwaitsKeyMark, 6);
    assert.equal(await Ended(page), 'pending', 'a new run, with an end of its own');
    assert.match((await ScreenRows(page))[0], /HAIRYLARK SOFTWARE CONCEPT/);
    assert.deepEqual(page.problems, []);
  });

  for (const breakKey of ['Control+C', 'Control+Pause']) {
    test(`${breakKey} breaks once the next key has come: *Break*, the prompt, "break"`, async () => {
      const page = await Open('hairylar.html?pace=off');
      await WaitForMarks(page, kAwaitsKeyMark, 1);
      await Press(page, breakKey);
      await Sleep(200);
      assert.match((await ScreenRows(page))[0], /CONCEPT/, 'the key wait goes on');
      await Press(page, 'KeyX');
      // The closing prompt: its pause, then a wait for a new key.
      await WaitForMarks(page, kAwaitsKeyMark, 2);
      const rows = await ScreenRows(page);
      // "*Break*" where page 1 left the cursor (row 25), then the prompt's
      // line break scrolled the page up a row.
      assert.match(rows[23], /^\*Break\*/);
      assert.match(rows[24], /^Hit any key to return to system/);
      assert.equal(await Ended(page), 'pending', 'the prompt waits for its key');
      await Press(page, 'Space');
      assert.equal(await page.evaluate(() => window.hairylark.ended), 'break');
      assert.match(await page.$eval('#status', (line) => line.textContent), /has ended/);
    });
  }

  test('keys typed ahead are used by the next waits, also after the page lost its focus; ' +
       'the end silences the tune', async () => {
    // A browser of its own, whose focus no other test's page takes.
    const own = await LaunchChromium(puppeteer, chromium);
    const page = await OpenPage(own, Url('hairylar.html'));
    await WaitForMarks(page, kAwaitsKeyMark, 1);
    await Press(page, 'Space', 3);
    await WaitForMarks(page, kAwaitsKeyMark, 4);
    assert.match((await ScreenRows(page))[1], /^ {6}\*/, 'page 4 at once');
    await Press(page, 'Enter');
    // While the title page is built: a key for the final wait, then the
    // page loses its focus to another one for a moment.
    await Sleep(500);
    await Press(page, 'KeyQ');
    const other = await own.newPage();
    await other.bringToFront();
    assert.equal(await page.evaluate(() => document.hasFocus()), false);
    await Sleep(300);
    await page.bringToFront();
    await other.close();
    assert.equal(await page.evaluate(() => window.hairylark.ended), 'normal');
    assert.equal(await Marks(page, kAwaitsKeyMark), 5, 'the typed-ahead key ended the last wait');
    // The tune had not played out: the end cut it short.
    const sounds = await page.evaluate(() => window.hairylark.sounds());
    assert.ok(sounds.length > 0 && sounds.length < 64, `${sounds.length} sounds`);
    await own.close();
  });
});

describe('FLIPSIE', { concurrency: true }, () => {
  test('pieces placed by column letter and row digit, as the native renderer draws them; ' +
       'Q ends it', async () => {
    const page = await Open('flipsie.html');
    await WaitForMarks(page, kAwaitsKeyMark, 1);
    await ExpectNativePicture(page, 'board-title');
    await Press(page, 'KeyQ');  // any key, Q too, goes on to the board
    for (const [index, key] of kBoardMoves.entries()) {
      await WaitForMarks(page, kAwaitsKeyMark, 2 + index);
      await page.keyboard.press(key);
    }
    await WaitForMarks(page, kAwaitsKeyMark, 2 + kBoardMoves.length);
    await ExpectNativePicture(page, 'board');
    await page.keyboard.press('q');
    assert.equal(await page.evaluate(() => window.hairylark.ended), 'normal');
    assert.deepEqual(page.problems, []);
  });

  test('without its board beside the page: the report of a missing file in the canvas, the ' +
       'prompt, "fatal"', async () => {
    const page = await Open('no-board/flipsie.html');
    await WaitForMarks(page, kAwaitsKeyMark, 1);
    await Press(page, 'Space');
    await WaitForMarks(page, kAwaitsKeyMark, 2);
    const rows = await ScreenRows(page);
    const report = rows[1].trimEnd();
    assert.equal(report.length, 77);
    assert.match(report, /^File not found in line No line number in module FLIPSIE {2}at address [0-9A-F]{4}:[0-9A-F]{4}$/);
    assert.equal(rows[3].trimEnd(), 'Hit any key to return to system');
    for (const row of [0, 2, ...Array.from({ length: 21 }, (_, k) => k + 4)]) {
      assert.equal(rows[row].trim(), '', `row ${row + 1} is blank`);
    }
    // The canvas shows those cells as the native renderer draws the same
    // screen: blanks and text in colour 15 on 0.
    const image = Buffer.alloc(7 + 4000);
    image.set([0xFD, 0x00, 0xB8, 0x00, 0x00, 4000 & 0xFF, 4000 >> 8]);
    for (let cell = 0; cell < 2000; ++cell) {
      const row = Math.floor(cell / 80);
      image[7 + 2 * cell] = rows[row].charCodeAt(cell % 80);
      image[8 + 2 * cell] = 0x0F;
    }
    fs.writeFileSync(path.join(natives, 'report.fig'), image);
    execFileSync(kScreenImage, ['png', path.join(natives, 'report.fig'),
                                path.join(natives, 'report.png')]);
    await ExpectNativePicture(page, 'report');
    await Press(page, 'Space');
    assert.equal(await page.evaluate(() => window.hairylark.ended), 'fatal');
  });
  test('a board cut short: the rows that came, and the report of a bad file mode over them',
       async () => {
    const page = await Open('short-board/flipsie.html');
    await WaitForMarks(page, kAwaitsKeyMark, 1);
    await Press(page, 'Space');
    await WaitForMarks(page, kAwaitsKeyMark, 2);
    const cells = await page.evaluate(() => window.hairylark.cells());
    const board = fs.readFileSync(path.join(kPages, 'GAMEGRID.FIG'));
    // Rows 1-12 and 40 cells of row 13 are the board's, but for the
    // report's rows 2 and 4 (each character in the colour beneath it).
    for (const cell of [0, 80 * 2, 80 * 11 + 79, 80 * 12 + 39]) {
      assert.deepEqual(cells[cell], [board[7 + 2 * cell], board[8 + 2 * cell]], `cell ${cell}`);
    }
    assert.deepEqual(cells[80 * 12 + 40], [0x20, 0x0F], 'cleared after the data that came');
    const rows = await ScreenRows(page);
    assert.match(rows[1], /^Bad file mode in line No line number in module FLIPSIE {2}at address [0-9A-F]{4}:[0-9A-F]{4}/);
    assert.equal(cells[80 + 3][1], board[8 + 2 * (80 + 3)], 'the report keeps the board\'s colours');
    assert.match(rows[3], /^Hit any key to return to system/);
    await Press(page, 'Space');
    assert.equal(await page.evaluate(() => window.hairylark.ended), 'fatal');
  });
});

describe('SEEDS', { concurrency: true }, () => {
  // The cells of the meadow (rows 3-22, columns 2-79) that hold the code.
  const Find = (cells, code) => cells.flatMap(([cellCode], index) => {
    const [row, column] = [Math.floor(index / 80) + 1, (index % 80) + 1];
    return cellCode === code && row >= 3 && row <= 22 && column >= 2 && column <= 79
      ? [{ row, column }] : [];
  });
  const kLark = 0x02;
  const kSeed = 0xFE;
  // Until row (1-based) shows the text.
  const WaitForRow = (page, row, text, timeout = 10000) => page.waitForFunction(
    (wanted, at) => String.fromCharCode(...window.hairylark.cells().slice((at - 1) * 80, at * 80)
      .map((cell) => cell[0])).includes(wanted), { polling: 20, timeout }, text, row);

  test('the arrow keys move the lark to a seed that fell on the clock; its chirp and the ' +
       'round\'s end on the audio clock; the name typed on the score lines; N ends it',
  async () => {
    const page = await Open('seeds.html');
    assert.match(await page.$eval('#status', (line) => line.textContent),
                 /Press a key to start the sound/);
    await WaitForRow(page, 25, 'SCORE 000');
    const cells = () => page.evaluate(() => window.hairylark.cells());
    assert.deepEqual(Find(await cells(), kLark), [{ row: 12, column: 40 }]);
    await Press(page, 'ArrowUp');
    await Press(page, 'ArrowLeft');
    await page.waitForFunction(() => window.hairylark.cells()[10 * 80 + 38][0] === 0x02,
                               { polling: 20, timeout: 5000 });
    assert.deepEqual(Find(await cells(), kLark), [{ row: 11, column: 39 }]);

    // The first seed falls 1.5 s into the round, and lasts 6 s.
    await page.waitForFunction(() => window.hairylark.cells().some(([code]) => code === 0xFE),
                               { polling: 20, timeout: 5000 });
    const [seed] = Find(await cells(), kSeed);
    const lark = { row: 11, column: 39 };
    const path = [];
    for (let row = lark.row; row !== seed.row; row += Math.sign(seed.row - row)) {
      path.push(seed.row > row ? 'ArrowDown' : 'ArrowUp');
    }
    for (let column = lark.column; column !== seed.column; column += Math.sign(seed.column - column)) {
      path.push(seed.column > column ? 'ArrowRight' : 'ArrowLeft');
    }
    for (const key of path) {
      await Press(page, key);
    }
    await WaitForRow(page, 25, 'SCORE 001', 5000);

    await Press(page, 'Escape');
    await WaitForRow(page, 25, 'Your name:');
    await page.keyboard.type('ANX');
    await Press(page, 'Backspace');
    await page.keyboard.type('N');
    await Press(page, 'Enter');
    await WaitForRow(page, 11, '1. ANN             1');

    // The chirp (0.03 s: 17 ticks), then G, E and C (70, 70 and 146 ticks)
    // one after the other, each to the frame of the audio clock.
    const rate = await page.evaluate(async () => {
      const context = new AudioContext();
      const sampleRate = context.sampleRate;
      await context.close();
      return sampleRate;
    });
    const frames = (ticks) => Math.round(ticks * kTickSeconds * rate);
    const tones = (await page.evaluate(() => window.hairylark.sounds()))
      .filter((sound) => sound.frequencyHz !== 0);
    assert.deepEqual(tones.map((tone) => tone.frequencyHz), [1200, 784, 659, 523]);
    // Each tone's ticks from the start of its run: the chirp's alone, the
    // three notes' one after the other.
    const ticks = [[0, 17], [0, 70], [70, 140], [140, 286]];
    for (const [index, [from, to]] of ticks.entries()) {
      assert.ok(Math.abs(tones[index].durationSeconds * rate - (frames(to) - frames(from))) < 1e-6,
                `tone ${index + 1} lasts ticks ${from} to ${to}`);
      const apart = (tones[index].startSeconds - tones[index === 0 ? 0 : 1].startSeconds) * rate;
      assert.ok(Math.abs(apart - frames(from)) < 1e-6,
                `tone ${index + 1} starts at tick ${from} of its run: ${apart} frames`);
    }
    await WaitForRow(page, 25, 'Another round?');
    await Press(page, 'KeyN');
    assert.equal(await page.evaluate(() => window.hairylark.ended), 'normal');
    assert.deepEqual(page.problems, []);
  });
});

describe('The page', { concurrency: true }, () => {
  test('keys as the PC gave them: control characters, CP437 bytes, 0x00 for a key without ' +
       'a character; the browser keeps its own', async () => {
    const page = await Open('tests/probe.html');
    await WaitForMarks(page, kAwaitsKeyMark, 1);
    const client = await page.createCDPSession();
    const cases = [
      ['Enter', '0D'], ['Tab', '09'], ['Backspace', '08'], ['Escape', '1B'], ['KeyA', '61'],
      ['Shift+KeyA', '41'], ['Digit7', '37'], ['Slash', '2F'], ['Space', '20'],
      ['ArrowUp', '00'], ['F1', '00'], ['Home', '00'], ['Delete', '00'], ['Alt+KeyX', '00'],
      ['Shift', null], ['Control+KeyX', null], ['Meta+KeyX', null], ['F12', null],
      ['é', '82'], ['€', '00'],
    ];
    let shown = '';
    for (const [key, code] of cases) {
      const marks = await Marks(page, kAwaitsKeyMark);
      if (key.length === 1) {
        // A character from another keyboard layout.
        for (const type of ['keyDown', 'keyUp']) {
          await client.send('Input.dispatchKeyEvent', { type, key, text: key, code: 'KeyE' });
        }
      } else {
        await Press(page, key);
      }
      if (code !== null) {
        await WaitForMarks(page, kAwaitsKeyMark, marks + 1);
        shown += `${code} `;
      } else {
        await Sleep(100);
        assert.equal(await Marks(page, kAwaitsKeyMark), marks, `${key} gives nothing`);
      }
      assert.equal((await ScreenRows(page))[8].trimEnd(), shown.trimEnd(), key);
    }
  });

  test('keys without a character give 0x00 and the PC\'s scan code to ReadKey, their Shift and ' +
       'Alt forms too; F11, F12 and Ctrl combinations stay the browser\'s', async () => {
    const page = await Open('tests/calls.html');
    await WaitForMarks(page, kAwaitsKeyMark, 1);
    // The browser's names of the keys, and the PC's scan code of each from
    // its keyboard documentation.
    const cases = [
      ['ArrowUp', '00 48'], ['ArrowDown', '00 50'], ['ArrowLeft', '00 4B'], ['ArrowRight', '00 4D'],
      ['Home', '00 47'], ['End', '00 4F'], ['PageUp', '00 49'], ['PageDown', '00 51'],
      ['Insert', '00 52'], ['Delete', '00 53'], ['F1', '00 3B'], ['F2', '00 3C'], ['F3', '00 3D'],
      ['F4', '00 3E'], ['F5', '00 3F'], ['F6', '00 40'], ['F7', '00 41'], ['F8', '00 42'],
      ['F9', '00 43'], ['F10', '00 44'], ['Shift+F1', '00 54'], ['Alt+F4', '00 6B'],
      ['Alt+ArrowUp', '00 98'], ['Alt+KeyX', '00 2D'], ['Alt+Digit1', '00 78'],
      ['Shift+Tab', '00 0F'], ['KeyA', '61'], ['Enter', '0D'],
      ['F11', null], ['F12', null], ['Control+ArrowLeft', null],
    ];
    let shown = '';
    for (const [key, code] of cases) {
      const marks = await Marks(page, kAwaitsKeyMark);
      await Press(page, key);
      if (code !== null) {
        await WaitForMarks(page, kAwaitsKeyMark, marks + 1);
        shown += `${code} `;
      } else {
        await Sleep(100);
        assert.equal(await Marks(page, kAwaitsKeyMark), marks, `${key} gives nothing`);
      }
      const expected = shown.slice(Math.max(0, shown.length - 78)).trimEnd();
      assert.equal((await ScreenRows(page))[2].trimEnd(), expected, key);
    }
  });

  test('settings from the address: pace=off draws at full speed, blink=off keeps blinking ' +
       'cells steady, audio=off keeps the page silent; a bad one is said under the canvas',
  async () => {
    // The logo slide and the panels: about 3 s at the PC's pace.
    const titleTime = async (settings) => {
      const page = await Open(`hairylar.html${settings}`);
      await WaitForMarks(page, kAwaitsKeyMark, 1);
      await Press(page, 'Space', 4);
      await WaitForMarks(page, kAwaitsKeyMark, 4);
      const start = Date.now();
      // The producer's frame, drawn after the slide.
      await page.waitForFunction(() => window.hairylark.cells()[16 * 80 + 59][0] !== 0x20,
                                 { polling: 10, timeout: 20000 });
      return { page, seconds: (Date.now() - start) / 1000 };
    };
    const [paced, unpaced] = await Promise.all([titleTime(''), titleTime('?pace=off&audio=off')]);
    await paced.page.close();
    assert.ok(paced.seconds > 2, `paced: ${paced.seconds} s`);
    assert.ok(unpaced.seconds < 1, `unpaced: ${unpaced.seconds} s`);
    assert.equal(await unpaced.page.$eval('#status', (line) => line.textContent), '',
                 'no offer of sound');
    await WaitForMarks(unpaced.page, kAwaitsKeyMark, 5, 60000);
    assert.deepEqual(await unpaced.page.evaluate(() => window.hairylark.sounds()), []);
    await unpaced.page.close();

    // The probe's row 5 blinks; with blink=off it shows its on phase only.
    for (const [settings, changes] of [['', true], ['?blink=off', false]]) {
      const page = await Open(`tests/probe.html${settings}`);
      await WaitForMarks(page, kAwaitsKeyMark, 1);
      const looks = new Set();
      for (let look = 0; look < 15; ++look) {
        looks.add(await page.evaluate(() => document.getElementById('screen').toDataURL()));
        await Sleep(50);
      }
      assert.equal(looks.size > 1, changes, `${settings || 'by default'}: ${looks.size} looks`);
      await page.close();
    }

    const page = await Open('tests/probe.html?pace=fast&colour=8&blink=off');
    const line = await page.$eval('#status', (status) => status.textContent);
    assert.match(line, /pace=fast: pace is pc or off/);
    assert.match(line, /“colour” is no setting/);
  });

  test('the canvas is scaled by whole numbers of screen pixels, more down than across ' +
       'once there is room, as on the PC\'s 4:3 monitor', async () => {
    const cases = [
      { width: 800, height: 600, scale: 1, expected: [656, 416] },
      { width: 700, height: 400, scale: 1, expected: [656, 416] },
      { width: 1400, height: 1000, scale: 1, expected: [1312, 832] },
      { width: 2100, height: 1800, scale: 1, expected: [1968, 1664] },
      // At two screen pixels to a CSS pixel: 3 x 4 of the screen's own.
      { width: 1400, height: 1000, scale: 2, expected: [984, 832] },
    ];
    for (const c of cases) {
      const page = await Open('hairylar.html?audio=off', {
        width: c.width, height: c.height, deviceScaleFactor: c.scale,
      });
      const size = await page.$eval('#screen', (canvas) => [canvas.offsetWidth, canvas.offsetHeight]);
      assert.deepEqual(size, c.expected, `${c.width} x ${c.height} at ${c.scale}`);
      await page.close();
    }
  });
});
});
