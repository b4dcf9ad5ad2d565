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

import { createRequire } from 'node:module';

import {
  AudioOffsets, AudioSampleRate, CompareCanvas, CompareScreenshot, FindChromium, kAwaitsKeyMark,
  kFirstCharactersMark, kRoot, kTickSeconds, LaunchChromium, LoadPuppeteer, Marks, OpenPage,
  SampleAudioClock, ScreenRows, Serve, SkipWhenMissing, Sleep, WaitForMarks, WaitForRow,
} from './browser.mjs';

const kWebBuild = path.resolve(kRoot, process.env.HAIRYLARK_WEB_BUILD || 'build-web');
const kNativeBuild = path.resolve(kRoot, process.env.HAIRYLARK_NATIVE_BUILD || 'build');
const kPages = path.join(kWebBuild, 'web');
const kTestPages = path.join(kWebBuild, 'web-tests');
const kScreenPictures = path.join(kNativeBuild, 'tools', 'screen_pictures');
const kScreenImage = path.join(kNativeBuild, 'tools', 'screen-image');

const require = createRequire(import.meta.url);
const chromium = FindChromium();
const puppeteer = await LoadPuppeteer();
const skip = SkipWhenMissing('browser tests', [
  !chromium && 'Chromium (sudo apt-get install chromium)',
  !puppeteer && 'puppeteer-core (npm ci in tests/web)',
  !fs.existsSync(path.join(kPages, 'hairylar.html')) && `the pages in ${kPages} (make web)`,
  !fs.existsSync(path.join(kTestPages, 'probe.html')) && `the test pages in ${kTestPages}`,
  !fs.existsSync(kScreenPictures) && `${kScreenPictures} (make build, with libpng)`,
]);

// The tune's table: each group's pitches, and its tone and gap ticks.
const kShowTune = [
  { pitches: [392, 349], tone: 103, gap: 34 },
  { pitches: [330, 392, 392, 392, 880, 392, 392, 349, 330, 392, 523, 587, 659, 659, 659],
    tone: 207, gap: 69 },
  { pitches: [392, 392], tone: 103, gap: 34 },
  { pitches: [392, 699, 699, 699, 699, 659, 659, 587, 523, 392, 659, 587], tone: 207, gap: 69 },
  { pitches: [523], tone: 829, gap: 276 },
];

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
    '--disable-backgrounding-occluded-windows', '--force-color-profile=srgb',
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
    await SampleAudioClock(page);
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
    const rate = await AudioSampleRate(page);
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

    // Each tone is heard within 10 ms of the moment the program starts it,
    // by the audio clock and its latency, and no tone drifts from the
    // others by 2 ms; each was scheduled before the clock reached it.
    const { offsets } = await AudioOffsets(page);
    assert.equal(offsets.length, 32);
    assert.ok(offsets.every((offset) => offset !== null), 'the clock read around every tone');
    for (const [index, offset] of offsets.entries()) {
      assert.ok(Math.abs(offset) <= 10, `tone ${index + 1} heard ${offset.toFixed(1)} ms off`);
    }
    const drift = Math.max(...offsets) - Math.min(...offsets);
    assert.ok(drift < 2, `the tones drift ${drift.toFixed(2)} ms over the show`);
    for (const sound of sounds) {
      assert.ok(sound.startSeconds >= sound.scheduledSeconds,
                `a sound at ${sound.startSeconds} s scheduled at ${sound.scheduledSeconds} s`);
    }
    console.log(`tones heard ${Math.min(...offsets).toFixed(1)} to ${Math.max(...offsets).toFixed(1)} ms ` +
                'from their moments');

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

    // Once the chirp (30 ms) is over, the round's end: its notes a run of
    // their own.
    await Sleep(200);
    await Press(page, 'Escape');
    await WaitForRow(page, 25, 'Your name:');
    await page.keyboard.type('ANX');
    await Press(page, 'Backspace');
    await page.keyboard.type('N');
    await Press(page, 'Enter');
    await WaitForRow(page, 11, '1. ANN             1');

    // The chirp (0.03 s: 17 ticks), then G, E and C (70, 70 and 146 ticks)
    // one after the other, each to the frame of the audio clock.
    const rate = await AudioSampleRate(page);
    const frames = (ticks) => Math.round(ticks * kTickSeconds * rate);
    const tones = (await page.evaluate(() => window.hairylark.sounds()))
      .filter((sound) => sound.frequencyHz !== 0);
    assert.deepEqual(tones.map((tone) => tone.frequencyHz), [1200, 784, 659, 523]);
    // Each tone's ticks from the start of its run: the chirp's alone, the
    // three notes' one after the other. Each starts on its frame; the last
    // of a run ends where the run's silence begins, within a frame of its
    // own end.
    const ticks = [[0, 17], [0, 70], [70, 140], [140, 286]];
    for (const [index, [from, to]] of ticks.entries()) {
      assert.ok(Math.abs(tones[index].durationSeconds * rate - (frames(to) - frames(from))) <= 1,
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

  test('with scale=whole the canvas is scaled by whole numbers of screen pixels, more down ' +
       'than across once there is room, as on the PC\'s 4:3 monitor', async () => {
    const cases = [
      { width: 800, height: 600, scale: 1, expected: [656, 416] },
      { width: 700, height: 400, scale: 1, expected: [656, 416] },  // cut, as asked
      { width: 1400, height: 1000, scale: 1, expected: [1312, 832] },
      { width: 2100, height: 1800, scale: 1, expected: [1968, 1664] },
      // At two screen pixels to a CSS pixel: 3 x 4 of the screen's own.
      { width: 1400, height: 1000, scale: 2, expected: [984, 832] },
    ];
    for (const c of cases) {
      const page = await Open('hairylar.html?audio=off&scale=whole', {
        width: c.width, height: c.height, deviceScaleFactor: c.scale,
      });
      await WaitForMarks(page, kAwaitsKeyMark, 1);
      const size = await page.$eval('#screen', (canvas) => [canvas.offsetWidth, canvas.offsetHeight]);
      assert.deepEqual(size, c.expected, `${c.width} x ${c.height} at ${c.scale}`);
      await page.close();
    }
  });
});

// The whole-number pairs of the PC's 4:3 monitor: down, for each across.
const kVerticalFor = [0, 1, 2, 4, 5, 6, 7, 8, 10];
const kPicture = { width: 656, height: 416 };

// Where the page is on the screen, in the screen's own pixels, and the
// room it has: the viewport less the rows under the picture.
function Placement(page) {
  return page.evaluate(() => {
    const ratio = window.devicePixelRatio;
    const shown = [...document.querySelectorAll('canvas')].find((canvas) => !canvas.hidden);
    const box = shown.getBoundingClientRect();
    const below = [...document.querySelectorAll('#bar, #strip')]
      .filter((element) => !element.hidden);
    // The picture's own size: the element may be up to a CSS pixel larger,
    // with the border's colour, to end on a whole one.
    const { width, height } = window.hairylark.fit();
    return {
      ratio,
      x: Math.round(box.left * ratio), y: Math.round(box.top * ratio), width, height,
      boxWidth: Math.round(box.width * ratio), boxHeight: Math.round(box.height * ratio),
      roomWidth: Math.floor(innerWidth * ratio),
      roomHeight: Math.floor((innerHeight - below.reduce((sum, element) => sum + element.offsetHeight, 0)) * ratio),
      lowest: Math.max(...below.map((element) => element.getBoundingClientRect().bottom)),
      viewport: [innerWidth, innerHeight],
      scrolls: document.documentElement.scrollHeight > innerHeight ||
               document.documentElement.scrollWidth > innerWidth,
      fit: window.hairylark.fit(),
    };
  });
}

// The page lies whole inside the viewport, nothing scrolls, its scale is
// the largest that fits (the largest whole number, unless the next one up
// smoothed down to the room's width or height is larger both ways), and
// its pixels are the native picture scaled the same way.
async function ExpectFitted(page, screen, picture) {
  const at = await Placement(page);
  const name = `${screen.width} x ${screen.height} at ${screen.scale}`;
  assert.ok(at.x >= 0 && at.y >= 0 && at.x + at.boxWidth <= at.roomWidth &&
            at.y + at.boxHeight <= at.roomHeight, `${name}: inside, ${JSON.stringify(at)}`);
  assert.ok(at.boxWidth - at.width < at.ratio && at.boxHeight - at.height < at.ratio &&
            at.boxWidth >= at.width && at.boxHeight >= at.height, `${name}: ${JSON.stringify(at)}`);
  assert.ok(at.lowest <= at.viewport[1] + 0.01, `${name}: the rows under it are on the screen`);
  assert.equal(at.scrolls, false, `${name}: nothing scrolls`);
  const [across, down] = screen.drawn;
  const drawn = { width: kPicture.width * across, height: kPicture.height * down };
  const fits = (h) => kPicture.width * h <= at.roomWidth && kPicture.height * kVerticalFor[h] <= at.roomHeight;
  if (screen.whole) {
    assert.deepEqual([at.width, at.height], [drawn.width, drawn.height], `${name}: whole`);
    assert.equal(fits(across + 1), false, `${name}: the next whole number does not fit`);
  } else {
    assert.equal(fits(across), false, `${name}: drawn at a whole number that does not fit`);
    assert.ok(across === 1 || fits(across - 1), `${name}: the next whole number up`);
    const touches = screen.touches === 'width' ? at.width === at.roomWidth : at.height === at.roomHeight;
    assert.ok(touches, `${name}: fills the room's ${screen.touches}, ${JSON.stringify(at)}`);
    assert.ok(Math.abs(at.width / at.height - drawn.width / drawn.height) < 0.01,
              `${name}: the shape of ${across} x ${down}`);
  }
  // The native picture at that scale (tools/screen_pictures --scaled).
  const folder = `scaled-${at.width}x${at.height}-${across}x${down}`;
  if (!fs.existsSync(path.join(natives, folder))) {
    execFileSync(kScreenPictures, ['--board-dir', path.join(kNativeBuild, 'board'), '--scaled',
                                   `${across},${down},${at.width},${at.height}`,
                                   path.join(natives, folder)]);
  }
  const shot = await page.screenshot({ type: 'png' });
  const difference = await CompareScreenshot(page, shot, at, `/native/${folder}/${picture}.png`);
  assert.equal(difference, null, `${name}: ${difference}`);
}

// Phones, then the desktop's screens: the scale each must be at worked by
// hand from the room the page leaves under the picture (its line, and on a
// touch screen its key strip, about 90 CSS px).
const kScreens = [
  { width: 320, height: 480, scale: 1, touch: true, drawn: [1, 1], touches: 'width' },
  { width: 390, height: 844, scale: 3, touch: true, drawn: [2, 2], touches: 'width' },
  // The same phone turned: 2 x 2 fits, and 3 x 4 smoothed down to the
  // height would be smaller.
  { width: 844, height: 390, scale: 3, touch: true, drawn: [2, 2], whole: true },
  { width: 1280, height: 800, scale: 1, drawn: [2, 2], touches: 'height' },
  // 3 x 4 smoothed down to the height would be narrower than 2 x 2.
  { width: 1920, height: 1080, scale: 1, drawn: [2, 2], whole: true },
  { width: 3840, height: 2160, scale: 1, drawn: [5, 6], touches: 'height' },
];

function Viewport(screen) {
  return { width: screen.width, height: screen.height, deviceScaleFactor: screen.scale,
           isMobile: Boolean(screen.touch), hasTouch: Boolean(screen.touch) };
}

// A tap at a point of the picture (its own pixels, 656 x 416).
async function TapPicture(page, x, y) {
  const box = await page.evaluate(() => {
    const shown = [...document.querySelectorAll('canvas')].find((canvas) => !canvas.hidden);
    const { left, top, width, height } = shown.getBoundingClientRect();
    return { left, top, width, height };
  });
  await page.touchscreen.tap(box.left + (x / kPicture.width) * box.width,
                             box.top + (y / kPicture.height) * box.height);
}

// The middle of a cell (1-based row and column): 8 x 16 pixels each, inside
// the border's 8.
function TapCell(page, row, column) {
  return TapPicture(page, 8 + (column - 1) * 8 + 4, 8 + (row - 1) * 16 + 8);
}

async function StripKeys(page) {
  return page.$$eval('#strip button', (buttons) => buttons.filter((button) => button.offsetParent)
    .map((button) => button.getAttribute('aria-label') || button.textContent));
}

async function TapStripKey(page, label) {
  const buttons = await page.$$('#strip button');
  for (const button of buttons) {
    const name = await button.evaluate((element) => element.getAttribute('aria-label') || element.textContent);
    if (name === label || name.startsWith(`${label} `)) {
      await button.tap();
      return;
    }
  }
  assert.fail(`no strip key ${label}`);
}

// Taps and screenshots need a page in front (a tab behind it draws no
// frames): these tests have a browser of their own and take turns.
describe('On every screen', { concurrency: false }, () => {
  let own = null;
  before(async () => {
    own = await LaunchChromium(puppeteer, chromium, ['--force-color-profile=srgb']);
  });
  after(async () => {
    if (own) {
      await own.close();
    }
  });
  const Open = async (name, viewport) => {
    const page = await OpenPage(own, Url(name), viewport);
    await page.bringToFront();
    return page;
  };

  test('the page fits each screen whole, at the largest scale, with the native picture\'s ' +
       'pixels scaled the same way; it is fitted anew when the phone is turned', async () => {
    for (const screen of kScreens) {
      if (screen.width === 844) {
        continue;  // the turned phone, below
      }
      const page = await Open('hairylar.html?audio=off', Viewport(screen));
      await WaitForMarks(page, kAwaitsKeyMark, 1);
      await ExpectFitted(page, screen, 'show-page-1');
      if (screen.width === 390) {
        const turned = kScreens.find((other) => other.width === 844);
        const before = await page.evaluate(() => window.hairylark.fit());
        await page.setViewport(Viewport(turned));
        await page.waitForFunction((old) => window.hairylark.fit().width !== old.width, {}, before);
        await ExpectFitted(page, turned, 'show-page-1');
      }
      assert.deepEqual(page.problems, []);
      await page.close();
    }
  });

  test('scale=whole keeps whole numbers where a sharp scale would fill more', async () => {
    const page = await Open('hairylar.html?audio=off&scale=whole', Viewport(kScreens[3]));
    await WaitForMarks(page, kAwaitsKeyMark, 1);
    await ExpectFitted(page, { ...kScreens[3], drawn: [1, 1], whole: true }, 'show-page-1');
    await page.close();
  });

  test('HAIRYLAR on a touch screen: a tap is a key and starts the sound; the strip has the ' +
       'Break key and the keyboard\'s; a desktop has no strip', async () => {
    const page = await Open('hairylar.html', Viewport(kScreens[1]));
    await WaitForMarks(page, kAwaitsKeyMark, 1);
    assert.match(await page.$eval('#status', (line) => line.textContent), /Tap the page/);
    assert.deepEqual(await StripKeys(page), ['Break (Ctrl+Break)', 'Keyboard']);
    await TapPicture(page, 300, 200);
    await WaitForMarks(page, kAwaitsKeyMark, 2);
    assert.doesNotMatch(await page.$eval('#status', (line) => line.textContent), /start the sound/);
    assert.notEqual(await page.evaluate(() => window.hairylark.audioClock()), null, 'audio started');
    await ExpectNativePicture(page, 'show-page-2');
    await TapPicture(page, 10, 400);
    await WaitForMarks(page, kAwaitsKeyMark, 3);
    await ExpectNativePicture(page, 'show-page-3', { blinks: true });
    await page.close();

    const desktop = await Open('hairylar.html?audio=off');
    assert.deepEqual(await StripKeys(desktop), []);
    await desktop.close();
  });

  test('the strip\'s Break key breaks once the next key has come: *Break*, the prompt, "break"',
       async () => {
    const page = await Open('hairylar.html?pace=off&audio=off', Viewport(kScreens[0]));
    await WaitForMarks(page, kAwaitsKeyMark, 1);
    await TapStripKey(page, 'Break');
    await TapPicture(page, 300, 200);
    await WaitForMarks(page, kAwaitsKeyMark, 2);
    const rows = await ScreenRows(page);
    assert.match(rows[23], /^\*Break\*/);
    assert.match(rows[24], /^Hit any key to return to system/);
    await TapPicture(page, 300, 200);
    assert.equal(await page.evaluate(() => window.hairylark.ended), 'break');
  });

  test('FLIPSIE on a touch screen: a tap on a square places a piece where its keys would; ' +
       'the strip has A-L, 1-9 and Q; its Q ends it', async () => {
    const page = await Open('flipsie.html', Viewport(kScreens[1]));
    await WaitForMarks(page, kAwaitsKeyMark, 1);
    assert.deepEqual(await StripKeys(page), [
      ...'ABCDEFGHIJKL', ...'123456789', 'Q', 'Break (Ctrl+Break)', 'Keyboard']);
    await TapPicture(page, 300, 200);  // the title page's key
    // The squares' screen columns and rows, as the board's keys name them.
    const columns = { A: 13, C: 23, E: 33, F: 38, H: 48, J: 58, L: 68 };
    const rows = { 1: 5, 2: 7, 4: 11, 5: 13, 6: 15, 7: 17, 9: 21 };
    for (let move = 0; move < kBoardMoves.length; move += 2) {
      await WaitForMarks(page, kAwaitsKeyMark, 2 + move);
      await TapCell(page, rows[kBoardMoves[move + 1]], columns[kBoardMoves[move]]);
    }
    await WaitForMarks(page, kAwaitsKeyMark, 2 + kBoardMoves.length);
    await ExpectNativePicture(page, 'board');
    await TapStripKey(page, 'Q');
    assert.equal(await page.evaluate(() => window.hairylark.ended), 'normal');
    assert.deepEqual(page.problems, []);
  });

  test('SEEDS on a touch screen: the strip has the arrows, Esc, Enter, Y and N; its arrows ' +
       'move the lark, its Esc ends the round', async () => {
    const page = await Open('seeds.html?audio=off', Viewport(kScreens[1]));
    await WaitForRow(page, 25, 'SCORE');
    assert.deepEqual(await StripKeys(page), [
      'Left', 'Up', 'Down', 'Right', 'Esc', 'Enter', 'Y', 'N', 'Break (Ctrl+Break)', 'Keyboard']);
    await TapStripKey(page, 'Up');
    await TapStripKey(page, 'Left');
    // From row 12, column 40 to row 11, column 39: the lark, CP437's 0x02.
    await page.waitForFunction(() => window.hairylark.cells()[10 * 80 + 38][0] === 0x02,
                               { polling: 20, timeout: 5000 });
    await TapStripKey(page, 'Esc');
    await WaitForRow(page, 25, 'Your name:', 5000);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('the strip\'s keyboard key opens the device\'s keyboard, whose text reaches the program',
       async () => {
    const page = await Open('tests/probe.html', Viewport(kScreens[1]));
    await WaitForMarks(page, kAwaitsKeyMark, 1);
    await TapStripKey(page, 'Keyboard');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    await page.keyboard.sendCharacter('é');  // text, as an on-screen keyboard sends it
    await WaitForMarks(page, kAwaitsKeyMark, 2);
    assert.equal((await ScreenRows(page))[8].trimEnd(), '82');
  });
});

// CP437 as Unicode, 0x00-0xFF (0x00 and 0xFF blanks).
const kCp437 = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼' +
  ' !"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂' +
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
  'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ';

async function ScreenAsText(page) {
  const cells = await page.evaluate(() => window.hairylark.cells());
  const rows = [];
  for (let row = 0; row < 25; ++row) {
    rows.push(cells.slice(row * 80, row * 80 + 80).map((cell) => kCp437[cell[0]]).join('').trimEnd());
  }
  return rows;
}

describe('Text for everyone', { concurrency: true }, () => {
  test('the screen\'s rows as text, read out politely at each key wait and not as it changes; ' +
       'the canvas has a role and a label', async () => {
    assert.equal([...kCp437].length, 256);
    const page = await Open('hairylar.html?audio=off');
    // The page may reach its first key wait before the observer is in place.
    await page.evaluate(() => {
      window.textChanges = [];
      window.textObservedFrom = performance.now();
      new MutationObserver(() => window.textChanges.push(performance.now()))
        .observe(document.getElementById('text'), { subtree: true, childList: true, characterData: true });
    });
    for (let number = 1; number <= 5; ++number) {
      await WaitForMarks(page, kAwaitsKeyMark, number, 60000);
      const shown = await page.$$eval('#text > div', (rows) => rows.map((row) => row.textContent));
      assert.deepEqual(shown, await ScreenAsText(page), `key wait ${number}`);
      await Press(page, 'Space');
    }
    assert.equal(await page.$eval('#text', (element) => element.getAttribute('aria-live')), 'polite');
    // Each change came with a key wait's mark, none in between.
    const { changes, waits, observedFrom } = await page.evaluate(() => ({
      changes: window.textChanges,
      waits: performance.getEntriesByName('hairylark-awaits-key').map((mark) => mark.startTime),
      observedFrom: window.textObservedFrom,
    }));
    const observedWaits = waits.filter((wait) => wait >= observedFrom).length;
    assert.ok(observedWaits >= 4, `${observedWaits} key waits observed`);
    assert.ok(changes.length >= observedWaits && changes.length <= waits.length,
              `${changes.length} changes, ${observedWaits} key waits observed of ${waits.length}`);
    for (const at of changes) {
      assert.ok(waits.some((wait) => Math.abs(wait - at) < 20), `a change at ${at} ms, no key wait then`);
    }
    // Visually hidden, yet text one can select.
    const look = await page.$eval('#text', (element) => {
      const style = getComputedStyle(element);
      return { width: element.getBoundingClientRect().width, select: style.userSelect, display: style.display };
    });
    assert.ok(look.width <= 1 && look.display !== 'none' && look.select !== 'none', JSON.stringify(look));
    for (const id of ['screen', 'view']) {
      const label = await page.$eval(`#${id}`, (canvas) => [canvas.getAttribute('role'), canvas.getAttribute('aria-label')]);
      assert.deepEqual(label, ['img', 'HAIRYLAR\'s screen; its text follows']);
    }
  });

  test('Copy text copies the screen as Unicode text, the board\'s lines too', async () => {
    const page = await Open('flipsie.html');
    await browser.defaultBrowserContext().overridePermissions(site.origin, ['clipboard-read',
      'clipboard-write', 'clipboard-sanitized-write']);
    await WaitForMarks(page, kAwaitsKeyMark, 1);
    await Press(page, 'Space');
    await WaitForMarks(page, kAwaitsKeyMark, 2);
    // The clipboard is read only by a focused document, and the tests that
    // run beside this one open pages of their own, which take the focus:
    // this page is kept focused as the one a user clicks in would be.
    const session = await page.createCDPSession();
    await session.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    await page.click('#copy');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const rows = await ScreenAsText(page);
    assert.equal(copied, `${rows.join('\n')}\n`);
    assert.match(copied, /[─═│║┌╔]/u, 'the board\'s lines as box drawing characters');
  });

  test('axe-core finds no violations on any page, with and without the touch strip', async () => {
    const pages = fs.readdirSync(kPages).filter((name) => name.endsWith('.html'));
    assert.ok(pages.length >= 3, pages.join(', '));
    for (const name of pages) {
      for (const screen of [kScreens[3], kScreens[1]]) {
        const page = await Open(name, Viewport(screen));
        if (name === 'seeds.html') {
          // SEEDS polls for keys while its round runs and waits for none.
          await WaitForMarks(page, kFirstCharactersMark, 1);
        } else if (name !== 'index.html') {
          await WaitForMarks(page, kAwaitsKeyMark, 1);
        }
        await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
        const violations = await page.evaluate(async () => (await window.axe.run()).violations
          .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(' ')}`));
        assert.deepEqual(violations, [], `${name} at ${screen.width} x ${screen.height}`);
        await page.close();
      }
    }
  });
});
});
