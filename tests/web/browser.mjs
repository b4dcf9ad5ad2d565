// What the browser tests and the pages' benchmark share: the built pages
// served on 127.0.0.1, Debian's Chromium through puppeteer-core, the
// pages' marks, their canvas against the native renderer's PNGs, and the
// CPU time of all the browser's processes.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const kRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// What the pages mark on the page's performance timeline (web/page/run.js).
export const kFirstCellsMark = 'hairylark-first-cells';
export const kFirstCharactersMark = 'hairylark-first-characters';
export const kAwaitsKeyMark = 'hairylark-awaits-key';

const kContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves folders under URL prefixes on 127.0.0.1, on a port of its own;
// `hidden` names files a folder serves as missing, `replaced` files it
// serves with other bytes. Only files inside the folders are served.
export async function Serve(folders) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const name = decodeURIComponent(url.pathname);
    const served = folders.find((folder) => name.startsWith(folder.prefix));
    const relative = served ? name.slice(served.prefix.length) : '';
    const file = served ? path.resolve(served.directory, relative || 'index.html') : '';
    const inside = served && file.startsWith(path.resolve(served.directory) + path.sep);
    const hidden = served && (served.hidden || []).includes(relative);
    const replacement = served && served.replaced && served.replaced[relative];
    if (inside && replacement) {
      response.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      response.end(replacement);
      return;
    }
    if (!inside || hidden || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    // As python3 -m http.server answers: the file's time, and 304 while it
    // has not changed, so that the browser keeps what it compiled of it.
    const modified = new Date(Math.floor(fs.statSync(file).mtimeMs / 1000) * 1000);
    const since = Date.parse(request.headers['if-modified-since'] || '');
    if (!Number.isNaN(since) && modified.getTime() <= since) {
      response.writeHead(304, { 'Cache-Control': 'no-cache' });
      response.end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': kContentTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      'Last-Modified': modified.toUTCString(),
    });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

// What a test file needs and lacks (falsy entries are there): in CI (CI
// set) it fails at once; elsewhere it says so, and gives the `skip` of its
// tests, which is false when nothing lacks.
export function SkipWhenMissing(tests, missing) {
  const lacking = missing.filter(Boolean);
  if (lacking.length > 0 && process.env.CI) {
    console.error(`${tests}: missing ${lacking.join(', ')}`);
    process.exit(1);
  }
  const skip = lacking.length > 0 ? `missing ${lacking.join(', ')}` : false;
  if (skip) {
    console.log(`${tests} skipped: ${skip}`);
  }
  return skip;
}

// Debian's Chromium, or CHROMIUM; null when there is none.
export function FindChromium() {
  const candidates = [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'];
  return candidates.find((file) => file && fs.existsSync(file)) || null;
}

export async function LoadPuppeteer() {
  try {
    return (await import('puppeteer-core')).default;
  } catch (error) {
    return null;
  }
}

export async function LaunchChromium(puppeteer, executablePath, extraArguments = []) {
  const args = ['--no-first-run', '--mute-audio', ...extraArguments];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');  // root has no user namespace sandbox
  }
  return puppeteer.launch({ executablePath, headless: true, args, protocolTimeout: 150000 });
}

// Opens a page and collects what goes wrong in it.
export async function OpenPage(browser, url, viewport = { width: 800, height: 600 }) {
  const page = await browser.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  page.on('requestfailed', (request) => page.problems.push(`failed: ${request.url()}`));
  await page.setViewport(viewport);
  await page.goto(url);
  return page;
}

export function Marks(page, name) {
  return page.evaluate((mark) => performance.getEntriesByName(mark).length, name);
}

// Waits until the page has made the mark `count` times in all. The page
// tells when (a PerformanceObserver): nothing polls it, so that waiting
// costs the page nothing.
export async function WaitForMarks(page, name, count, timeout = 30000) {
  const reached = page.evaluate((mark, wanted) => new Promise((resolve) => {
    const done = () => performance.getEntriesByName(mark).length >= wanted;
    if (done()) {
      resolve(true);
      return;
    }
    const observer = new PerformanceObserver(() => {
      if (done()) {
        observer.disconnect();
        resolve(true);
      }
    });
    observer.observe({ entryTypes: ['mark'] });
  }), name, count);
  let timer = null;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${count} × ${name} not within ${timeout} ms`)),
                       timeout);
  });
  try {
    await Promise.race([reached, late]);
  } finally {
    clearTimeout(timer);
  }
}

// The program's screen as rows of text (CP437 codes as characters).
export async function ScreenRows(page) {
  const cells = await page.evaluate(() => window.hairylark.cells());
  const rows = [];
  for (let row = 0; row < 25; ++row) {
    rows.push(String.fromCharCode(...cells.slice(row * 80, row * 80 + 80).map((cell) => cell[0])));
  }
  return rows;
}

// Until row (1-based) shows the text.
export function WaitForRow(page, row, text, timeout = 10000) {
  return page.waitForFunction(
    (wanted, at) => String.fromCharCode(...window.hairylark.cells().slice((at - 1) * 80, at * 80)
      .map((cell) => cell[0])).includes(wanted), { polling: 20, timeout }, text, row);
}

export function Sleep(milliseconds) {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

// Compares the page's canvas with pictures (PNG files on the page's
// origin): for each, null when every pixel is the same, else the first
// pixel that differs. A picture may be cut out of a wider file, as the
// on and off phases of NAME-blink.png stand side by side.
export async function CompareCanvas(page, pictures) {
  return page.evaluate(async (wanted) => {
    const canvas = document.getElementById('screen');
    const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    window.hairylarkTestPictures = window.hairylarkTestPictures || {};
    const results = [];
    for (const picture of wanted) {
      const key = `${picture.url}@${picture.left || 0}`;
      if (!window.hairylarkTestPictures[key]) {
        const blob = await (await fetch(picture.url)).blob();
        const bitmap = await createImageBitmap(blob, {
          colorSpaceConversion: 'none', premultiplyAlpha: 'none',
        });
        const width = picture.width || bitmap.width;
        const decoded = new OffscreenCanvas(width, bitmap.height).getContext('2d');
        decoded.drawImage(bitmap, picture.left || 0, 0, width, bitmap.height,
                          0, 0, width, bitmap.height);
        window.hairylarkTestPictures[key] = decoded.getImageData(0, 0, width, bitmap.height);
      }
      const expected = window.hairylarkTestPictures[key];
      if (expected.width !== shown.width || expected.height !== shown.height) {
        results.push(`${expected.width} x ${expected.height} pixels, the canvas ` +
                     `${shown.width} x ${shown.height}`);
        continue;
      }
      let difference = null;
      for (let at = 0; at < shown.data.length; at += 4) {
        if (shown.data[at] !== expected.data[at] || shown.data[at + 1] !== expected.data[at + 1] ||
            shown.data[at + 2] !== expected.data[at + 2]) {
          const pixel = at / 4;
          difference = `pixel (${pixel % shown.width}, ${Math.floor(pixel / shown.width)}) is ` +
                       `${shown.data.slice(at, at + 3).join(',')}, the picture has ` +
                       `${expected.data.slice(at, at + 3).join(',')}`;
          break;
        }
      }
      results.push(difference);
    }
    return results;
  }, pictures);
}

// Seconds of CPU time, user and system, of a process and all its
// descendants so far (Linux /proc): all of the browser's processes.
export function ProcessTreeCpuSeconds(rootPid) {
  const children = new Map();
  const stat = (pid) => {
    const text = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return text.slice(text.lastIndexOf(')') + 2).split(' ');
  };
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) {
      continue;
    }
    try {
      const parent = Number(stat(entry)[1]);
      children.set(parent, [...(children.get(parent) || []), Number(entry)]);
    } catch (error) {
      // gone meanwhile
    }
  }
  const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString()) || 100;
  let ticks = 0;
  const pending = [rootPid];
  while (pending.length > 0) {
    const pid = pending.pop();
    try {
      const fields = stat(pid);
      // utime, stime, and the children it has waited for: cutime, cstime
      ticks += Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14]);
    } catch (error) {
      // gone meanwhile
    }
    pending.push(...(children.get(pid) || []));
  }
  return ticks / ticksPerSecond;
}

// Compares a part of a screenshot (PNG bytes, the screen's own pixels) with
// a picture (a PNG file on the page's origin) of the part's size: null when
// every pixel is the same, else how many differ and the first of them.
// `page` is any page of the origin; it decodes both.
export async function CompareScreenshot(page, screenshot, part, url) {
  return page.evaluate(async (shot, region, pictureUrl) => {
    const decode = async (blob) => {
      const bitmap = await createImageBitmap(blob, {
        colorSpaceConversion: 'none', premultiplyAlpha: 'none',
      });
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      canvas.drawImage(bitmap, 0, 0);
      return canvas;
    };
    const bytes = Uint8Array.from(atob(shot), (character) => character.charCodeAt(0));
    const shown = (await decode(new Blob([bytes], { type: 'image/png' })))
      .getImageData(region.x, region.y, region.width, region.height);
    const picture = await decode(await (await fetch(pictureUrl)).blob());
    if (picture.canvas.width !== region.width || picture.canvas.height !== region.height) {
      return `the picture is ${picture.canvas.width} x ${picture.canvas.height}, ` +
             `the part ${region.width} x ${region.height}`;
    }
    const expected = picture.getImageData(0, 0, region.width, region.height);
    let first = null;
    let differing = 0;
    for (let at = 0; at < shown.data.length; at += 4) {
      if (shown.data[at] !== expected.data[at] || shown.data[at + 1] !== expected.data[at + 1] ||
          shown.data[at + 2] !== expected.data[at + 2]) {
        differing += 1;
        if (first === null) {
          const pixel = at / 4;
          first = `(${pixel % region.width}, ${Math.floor(pixel / region.width)}) is ` +
                  `${shown.data.slice(at, at + 3).join(',')}, the picture has ` +
                  `${expected.data.slice(at, at + 3).join(',')}`;
        }
      }
    }
    return differing === 0 ? null : `${differing} pixels differ, the first at ${first}`;
  }, Buffer.from(screenshot).toString('base64'), part, url);
}

// The length of the PC timer's tick that the tune's sounds are counted
// in: 2048 periods of its 1193182 Hz clock.
export const kTickSeconds = 2048 / 1193182;

// The sample rate of the page's audio clock, as a fresh audio context of
// the page has it.
export function AudioSampleRate(page) {
  return page.evaluate(async () => {
    const context = new AudioContext();
    const sampleRate = context.sampleRate;
    await context.close();
    return sampleRate;
  });
}

// Starts reading the page's audio clock against its own every few
// milliseconds (window.hairylark.audioClock()), for AudioOffsets.
export function SampleAudioClock(page) {
  return page.evaluate(() => {
    window.hairylarkClockReadings = [];
    const read = () => {
      const reading = window.hairylark.audioClock();
      if (reading && reading.state === 'running' && reading.outputLatency > 0) {
        window.hairylarkClockReadings.push(reading);
      }
      window.hairylarkClockTimer = setTimeout(read, 2);
    };
    read();
  });
}

// When each tone of the run was heard, against the moment the program
// started it, in milliseconds (+: heard late), from the readings of the
// audio clock around that moment: a sound at context time t is heard when
// the clock's present has moved on to t + its output latency (and its
// base latency). The clock's present moves a block of frames at a time,
// so the reading taken as a block began (the clock furthest ahead) counts.
export async function AudioOffsets(page) {
  const { sounds, readings } = await page.evaluate(() => {
    clearTimeout(window.hairylarkClockTimer);
    return { sounds: window.hairylark.sounds(), readings: window.hairylarkClockReadings };
  });
  const offsets = [];
  for (const sound of sounds.filter((each) => each.frequencyHz > 0)) {
    const near = readings.filter((reading) => Math.abs(reading.performanceMs - sound.programMs) < 500);
    if (near.length === 0) {
      offsets.push(null);
      continue;
    }
    let best = near[0];
    for (const reading of near) {
      if (reading.contextSeconds - reading.performanceMs / 1000 >
          best.contextSeconds - best.performanceMs / 1000) {
        best = reading;
      }
    }
    const latency = best.outputLatency + best.baseLatency;
    const heardMs = best.performanceMs + (sound.startSeconds + latency - best.contextSeconds) * 1000;
    offsets.push(heardMs - sound.programMs);
  }
  return { sounds, offsets };
}
