// The pages' figures, measured in Debian's Chromium (headless, through
// puppeteer-core from tests/web), the pages served on 127.0.0.1:
//
//   size    .wasm + .js of each program, gzipped          goal: <= 80 KB
//   load    page load to page 1's first cells drawn       goal: <= 50 ms
//   idle    CPU of all the browser's processes, idle on page 1 and on the
//           finished title page (blinking)                goals: 0.5 %, 1 %
//           beside what Chromium costs for a canvas that stands still, one
//           that changes at the blink's rate and one that changes in every
//           frame (bench/canvas.html)
//   show    CPU over the whole show, a key at each wait   goal: <= 5 %
//   sound   each sound's start on the audio clock against its tick, as
//           scheduled and as rendered (an AudioWorklet listens to the
//           page's output)                                goal: to the sample
//           each tone heard (the audio clock and its output latency)
//           against the moment the program starts it     goal: within 10 ms,
//                                                         drift under 2 ms
//   length  the show's length against the native one's (bench/run), pacing
//           on and off                                    goal: +-1 %
//
//   node bench/pages.mjs [--web-build DIR] [--native-build DIR]
//                        [--only FIGURE,...] [--loads N] [--settle S]
//
// Chromium works for a minute or so after it starts, whatever the page;
// idle figures are taken after --settle seconds (60). Nothing polls the
// pages: the script waits for their marks through a PerformanceObserver.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {
  AudioOffsets, AudioSampleRate, FindChromium, kAwaitsKeyMark, kFirstCellsMark, kRoot,
  kTickSeconds, LaunchChromium, LoadPuppeteer, OpenPage, ProcessTreeCpuSeconds, SampleAudioClock,
  Serve, Sleep, WaitForMarks,
} from '../tests/web/browser.mjs';

const kShowKeys = 5;  // four pages and the title page

function Options() {
  const options = {
    webBuild: 'build-web', nativeBuild: 'build', only: null, loads: 20, settle: 60,
  };
  const argv = process.argv.slice(2);
  for (let at = 0; at < argv.length; at += 2) {
    const [name, value] = [argv[at], argv[at + 1]];
    if (name === '--web-build') options.webBuild = value;
    else if (name === '--native-build') options.nativeBuild = value;
    else if (name === '--only') options.only = value.split(',');
    else if (name === '--loads') options.loads = Number(value);
    else if (name === '--settle') options.settle = Number(value);
    else {
      console.error('usage: node bench/pages.mjs [--web-build DIR] [--native-build DIR] ' +
                    '[--only size,load,idle,show,sound,length] [--loads N] [--settle S]');
      process.exit(2);
    }
  }
  return options;
}

class Table {
  constructor() {
    this.rows = [];
  }
  Add(figure, goal, measured, met) {
    this.rows.push([figure, goal, measured, met === null ? '-' : (met ? 'yes' : 'NO')]);
    console.log(`  ${figure.padEnd(52)} ${measured}   (goal ${goal})${met === false ? '  MISSED' : ''}`);
  }
  Print() {
    const header = ['figure', 'goal', 'measured', 'met'];
    const widths = header.map((_, k) => Math.max(...[header, ...this.rows].map((row) => row[k].length)));
    const line = (row) => row.map((cell, k) => cell.padEnd(widths[k])).join('  ');
    console.log(`\n${line(header)}\n${'-'.repeat(line(header).length)}`);
    for (const row of this.rows) {
      console.log(line(row));
    }
  }
}

function Percent(cpuSeconds, wallSeconds) {
  return (100 * cpuSeconds) / wallSeconds;
}

function Median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// CPU of all the browser's processes while `during` runs, over its wall time.
async function MeasureCpu(browser, during) {
  const pid = browser.process().pid;
  const cpuBefore = ProcessTreeCpuSeconds(pid);
  const wallBefore = performance.now();
  await during();
  const wall = (performance.now() - wallBefore) / 1000;
  return { cpu: ProcessTreeCpuSeconds(pid) - cpuBefore, wall };
}

// Presses a key at each of the show's key waits, as soon as it waits;
// `reached` is told of each wait as it comes.
async function PlayShow(page, reached = () => {}) {
  for (let key = 1; key <= kShowKeys; ++key) {
    await WaitForMarks(page, kAwaitsKeyMark, key, 120000);
    reached(key);
    await page.keyboard.press('Space');
  }
  return page.evaluate(() => window.hairylark.ended);
}

// Presses a key at each of the four pages' key waits, as soon as it waits,
// and waits for the title page's.
async function PlayToTitlePage(page) {
  for (let key = 1; key < kShowKeys; ++key) {
    await WaitForMarks(page, kAwaitsKeyMark, key);
    await page.keyboard.press('Space');
  }
  await WaitForMarks(page, kAwaitsKeyMark, kShowKeys, 120000);
}

function FigureSize(options, table) {
  console.log('size: the modules as a server sends them, gzip -9');
  const web = path.join(options.webBuild, 'web');
  const gzipped = (name) => zlib.gzipSync(fs.readFileSync(path.join(web, name)), { level: 9 }).length;
  for (const program of ['hairylar', 'flipsie']) {
    const modules = gzipped(`${program}.wasm`) + gzipped(`${program}.js`);
    const page = modules + gzipped(`${program}.html`) + gzipped('page.js');
    table.Add(`.wasm + .js gzipped, ${program}`, '<= 80 KB',
              `${(modules / 1024).toFixed(1)} KB (with the page and page.js ${(page / 1024).toFixed(1)} KB)`,
              modules <= 80 * 1024);
  }
}

async function FigureLoad(context, options, table) {
  console.log(`load: ${options.loads} loads of hairylar.html, from navigation to page 1's first cells`);
  const browser = await context.Launch();
  // From navigation to the mark, over `loads` loads of `url`. The first
  // load compiles the module; later ones find it in the cache.
  const loads = async (url) => {
    const times = [];
    for (let load = 0; load < options.loads; ++load) {
      const page = await OpenPage(browser, url);
      await WaitForMarks(page, kFirstCellsMark, 1);
      times.push(await page.evaluate((mark) => performance.getEntriesByName(mark)[0].startTime,
                                     kFirstCellsMark));
      await page.close();
    }
    return { first: times[0], later: times.slice(1) };
  };
  const floor = await loads(`${context.origin}/bench/canvas.html`);
  const show = await loads(`${context.origin}/hairylar.html`);
  await browser.close();
  table.Add('reference: a page without a module draws its canvas', '(Chromium)',
            `median ${Median(floor.later).toFixed(1)} ms, worst ${Math.max(...floor.later).toFixed(1)} ms`,
            null);
  table.Add('page load to page 1\'s first cells', '<= 50 ms',
            `median ${Median(show.later).toFixed(1)} ms, worst ${Math.max(...show.later).toFixed(1)} ms, ` +
            `first load ${show.first.toFixed(1)} ms`, Median(show.later) <= 50);
}

async function FigureIdle(context, options, table) {
  const seconds = 30;
  console.log(`idle: ${seconds} s each, after ${options.settle} s of settling (about ` +
              `${Math.round((5 * (options.settle + seconds + 10) + 20) / 60)} min)`);
  const idle = async (url, reach) => {
    const browser = await context.Launch();
    const page = await OpenPage(browser, 'about:blank');
    await Sleep(options.settle * 1000);
    await page.goto(url);
    await reach(page);
    await Sleep(10000);
    const { cpu, wall } = await MeasureCpu(browser, () => Sleep(seconds * 1000));
    await browser.close();
    return Percent(cpu, wall);
  };
  const still = await idle(`${context.origin}/bench/canvas.html`, () => Sleep(0));
  const blinking = await idle(`${context.origin}/bench/canvas.html#blink`, () => Sleep(0));
  const frames = await idle(`${context.origin}/bench/canvas.html#frames`, () => Sleep(0));
  const page1 = await idle(`${context.origin}/hairylar.html`,
                           (page) => WaitForMarks(page, kAwaitsKeyMark, 1));
  let fit = null;
  const toTitle = async (page) => {
    await PlayToTitlePage(page);
    fit = await page.evaluate(() => window.hairylark.fit && window.hairylark.fit());
  };
  const title = await idle(`${context.origin}/hairylar.html`, toTitle);
  // The page at this viewport scaled sharply, by the page itself: the same
  // page at whole numbers (as every page was before), and a bare canvas of
  // the sharp page's size that changes the same cells.
  let wholeTitle = null;
  let sharpBlinking = null;
  const sharpFit = fit;
  if (fit && fit.drawn) {
    const sharpSize = `width=${fit.width}&height=${fit.height}`;
    sharpBlinking = await idle(`${context.origin}/bench/canvas.html?${sharpSize}#blink`,
                               () => Sleep(0));
    wholeTitle = await idle(`${context.origin}/hairylar.html?scale=whole`, toTitle);
  }
  table.Add('reference: a canvas that stands still', '(Chromium)', `${still.toFixed(2)} %`, null);
  table.Add('reference: a canvas changed at the blink\'s rate', '(Chromium)',
            `${blinking.toFixed(2)} %`, null);
  table.Add('reference: a canvas changed in every frame', '(Chromium)', `${frames.toFixed(2)} %`,
            null);
  table.Add('CPU idle on page 1', '<= 0.5 %', `${page1.toFixed(2)} %`, page1 <= 0.5);
  table.Add('CPU idle on the finished title page', '<= 1 %', `${title.toFixed(2)} %`, title <= 1);
  if (sharpBlinking !== null) {
    table.Add(`reference: a ${sharpFit.width} x ${sharpFit.height} canvas changed at the blink's rate`,
              '(Chromium)', `${sharpBlinking.toFixed(2)} %`, null);
    table.Add('CPU idle on the finished title page, scale=whole', '<= 1 %',
              `${wholeTitle.toFixed(2)} %`, wholeTitle <= 1);
  }
}

// Listens to the page's audio output: an AudioWorklet between what the
// page connects to its destination and the destination notes the frame at
// which each sound begins after silence (its first sample that is not 0).
function TapAudioOutput() {
  const worklet = `
    class Onsets extends AudioWorkletProcessor {
      constructor() { super(); this.zeroes = Infinity; }
      process(inputs) {
        const samples = inputs[0][0] || [];
        for (let k = 0; k < samples.length; ++k) {
          if (samples[k] === 0) { this.zeroes += 1; continue; }
          if (this.zeroes >= 32) this.port.postMessage(currentFrame + k);
          this.zeroes = 0;
        }
        if (samples.length === 0) this.zeroes = Infinity;
        return true;
      }
    }
    registerProcessor('onsets', Onsets);`;
  const url = URL.createObjectURL(new Blob([worklet], { type: 'text/javascript' }));
  const Original = window.AudioContext;
  window.hairylarkBenchOnsets = [];
  window.AudioContext = class extends Original {
    constructor(...args) {
      super(...args);
      const tap = new GainNode(this);
      tap.connect(super.destination);
      this.hairylarkTap = tap;
      this.audioWorklet.addModule(url).then(() => {
        const listener = new AudioWorkletNode(this, 'onsets');
        listener.port.onmessage = (event) => window.hairylarkBenchOnsets.push(event.data);
        tap.connect(listener);
      });
    }
    get destination() {
      return this.hairylarkTap;
    }
  };
}

async function FigureShow(context, options, table, lengths) {
  console.log('show: whole shows, a key at each wait as soon as it waits (about 1.5 min)');
  for (const [settings, label] of [['', 'pacing on'], ['?pace=off', 'pacing off']]) {
    const browser = await context.Launch();
    const page = await OpenPage(browser, 'about:blank');
    await Sleep(20000);
    // The show's own length: from its first cells to its end, less the
    // time each key took from the key wait's mark to the page (the native
    // figure's keys come within a millisecond).
    await page.evaluateOnNewDocument(() => {
      window.hairylarkBenchKeys = [];
      window.addEventListener('keydown', () => window.hairylarkBenchKeys.push(performance.now()),
                              true);
    });
    let length = 0;
    // CPU and wall time from the navigation to page 1's key wait, to page
    // 4's and to the title page's.
    const pid = browser.process().pid;
    const laps = [[ProcessTreeCpuSeconds(pid), performance.now()]];
    const lap = () => laps.push([ProcessTreeCpuSeconds(pid), performance.now()]);
    const { cpu, wall } = await MeasureCpu(browser, async () => {
      await page.goto(`${context.origin}/hairylar.html${settings}`);
      const ended = page.evaluate(() => window.hairylark.ended.then((kind) => [kind, performance.now()]));
      await PlayShow(page, (key) => [1, 4, kShowKeys].includes(key) && lap());
      const [kind, endedAt] = await ended;
      assert(kind === 'normal', 'the show ends normally');
      const { start, waits, keys } = await page.evaluate((first, awaits) => ({
        start: performance.getEntriesByName(first)[0].startTime,
        waits: performance.getEntriesByName(awaits).map((mark) => mark.startTime),
        keys: window.hairylarkBenchKeys,
      }), kFirstCellsMark, kAwaitsKeyMark);
      const keyLatency = keys.reduce((sum, at, index) => sum + (at - waits[index]), 0);
      length = (endedAt - start - keyLatency) / 1000;
    });
    lengths[label] = length;
    const percent = Percent(cpu, wall);
    const part = (from, to) => {
      const [cpuFrom, wallFrom] = laps[from];
      const [cpuTo, wallTo] = laps[to];
      return `${Percent(cpuTo - cpuFrom, (wallTo - wallFrom) / 1000).toFixed(1)} % of ` +
             `${((wallTo - wallFrom) / 1000).toFixed(1)} s`;
    };
    table.Add(`CPU over the whole show, ${label}`, '<= 5 %',
              `${percent.toFixed(2)} % (${cpu.toFixed(2)} s of ${wall.toFixed(1)} s; load and ` +
              `page 1: ${part(0, 1)}, pages 2-4: ${part(1, 2)}, title page: ${part(2, 3)})`,
              percent <= 5);
    await browser.close();
  }
}

// Each sound's start against its tick: as scheduled (sounds()), and each
// tone as the page's output rendered it, all counted from the first. The
// last key waits until the tune has played out.
async function FigureSound(context, table) {
  console.log('sound: a show with an AudioWorklet on the page\'s output (about 20 s)');
  const browser = await context.Launch();
  const page = await OpenPage(browser, 'about:blank');
  await page.evaluateOnNewDocument(TapAudioOutput);
  await page.goto(`${context.origin}/hairylar.html?pace=off`);
  await SampleAudioClock(page);
  await PlayToTitlePage(page);
  // The last tone heard, then its 829 ticks (1.42 s) and its gap.
  await page.waitForFunction(() => window.hairylarkBenchOnsets.length >= 32,
                             { polling: 100, timeout: 30000 });
  await Sleep(2500);
  const heard = await AudioOffsets(page);
  const { sounds, onsets } = await page.evaluate(() => ({
    sounds: window.hairylark.sounds(),
    onsets: window.hairylarkBenchOnsets,
  }));
  const rate = await AudioSampleRate(page);
  await page.keyboard.press('Space');
  await browser.close();
  let tick = 0;
  let scheduledWorst = 0;
  const tones = [];
  for (const sound of sounds) {
    const frame = Math.round(tick * kTickSeconds * rate);
    scheduledWorst = Math.max(scheduledWorst,
                              Math.abs((sound.startSeconds - sounds[0].startSeconds) * rate - frame));
    if (sound.frequencyHz > 0) {
      tones.push(Math.round(sound.startSeconds * rate));
    }
    tick += Math.round(sound.durationSeconds / kTickSeconds);
  }
  table.Add('each sound\'s start as scheduled, against its tick', 'to the sample',
            `${sounds.length} sounds, worst ${scheduledWorst.toFixed(6)} frames off (${rate} Hz)`,
            sounds.length === 64 && scheduledWorst < 1e-6);
  // A tone's first sample that is not 0 is the one after its start: the
  // ramp begins at 0.
  const offsets = tones.map((frame, index) => (onsets[index] ?? NaN) - 1 - frame);
  const exact = offsets.filter((offset) => offset === 0).length;
  table.Add('each tone\'s start as rendered, against its tick', 'to the sample',
            `${exact} of ${tones.length} tones exact (${onsets.length} onsets heard; ` +
            `offsets ${[...new Set(offsets)].join(', ')} frames)`,
            exact === tones.length && onsets.length === tones.length);
  const known = heard.offsets.filter((offset) => offset !== null);
  const [earliest, latest] = [Math.min(...known), Math.max(...known)];
  table.Add('each tone heard, against the moment the program starts it', 'within 10 ms',
            `${known.length} of ${heard.offsets.length} tones, ${earliest.toFixed(1)} to ` +
            `${latest.toFixed(1)} ms`,
            known.length === heard.offsets.length && Math.max(-earliest, latest) <= 10);
  table.Add('the tones\' drift over the show', '< 2 ms', `${(latest - earliest).toFixed(2)} ms`,
            latest - earliest < 2);
}

function assert(condition, what) {
  if (!condition) {
    throw new Error(`bench/pages.mjs: ${what}`);
  }
}

function FigureLength(options, table, lengths) {
  console.log('length: the native show in a pseudo-terminal (bench/run --only cpu)');
  const output = execFileSync(path.join(kRoot, 'bench', 'run'),
                              ['--build', options.nativeBuild, '--only', 'cpu', '--show-runs', '1'],
                              { encoding: 'utf8' });
  for (const label of ['pacing on', 'pacing off']) {
    const native = output.match(new RegExp(`whole show, ${label}\\s.*of ([0-9.]+) s\\)`));
    if (!native || !(label in lengths)) {
      table.Add(`show length, ${label}`, '+-1 % of native', 'not measured', false);
      continue;
    }
    const nativeSeconds = Number(native[1]);
    const difference = (100 * (lengths[label] - nativeSeconds)) / nativeSeconds;
    table.Add(`show length, ${label}`, '+-1 % of native',
              `${lengths[label].toFixed(2)} s, native ${nativeSeconds.toFixed(2)} s ` +
              `(${difference >= 0 ? '+' : ''}${difference.toFixed(2)} %)`, Math.abs(difference) <= 1);
  }
}

const options = Options();
const wanted = (figure) => !options.only || options.only.includes(figure);
const table = new Table();
if (wanted('size')) {
  FigureSize(options, table);
}
const chromium = FindChromium();
const puppeteer = await LoadPuppeteer();
if (!chromium || !puppeteer) {
  console.error('bench/pages.mjs: needs Chromium (sudo apt-get install chromium) and ' +
                'puppeteer-core (npm ci --prefix tests/web)');
  process.exit(1);
}
const site = await Serve([
  { prefix: '/bench/', directory: path.join(kRoot, 'bench') },
  { prefix: '/', directory: path.join(options.webBuild, 'web') },
]);
const context = {
  origin: site.origin,
  Launch: () => LaunchChromium(puppeteer, chromium),
};
if (wanted('load')) {
  await FigureLoad(context, options, table);
}
if (wanted('idle')) {
  await FigureIdle(context, options, table);
}
const lengths = {};
if (wanted('show') || wanted('length')) {
  await FigureShow(context, options, table, lengths);
}
if (wanted('sound')) {
  await FigureSound(context, table);
}
if (wanted('length')) {
  FigureLength(options, table, lengths);
}
site.server.close();
table.Print();
