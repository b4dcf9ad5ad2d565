//# allFunctionsCalledOnLoad
// The page around one HairyLark program (hairylar.html, flipsie.html): the
// canvas that shows the PC's screen, the keyboard, the audio clock the tune
// is scheduled on, the line under the canvas, and window.hairylark, the
// page's scripting interface (web/README.md). The first line asks
// Chromium to compile the whole script as it loads (web/compile_hint.js).
//
// The program is C++ built to WebAssembly (console/web). Its module calls
// the methods of a Run (attach, draw, takeKey, waitForInput, sound, ...)
// while it runs; its waits yield to the browser, which meanwhile hands this
// script its events. Each run of the program is a fresh module instance.

'use strict';

(function () {
  const script = document.currentScript;
  const kName = script.dataset.name;
  const kFactory = window[script.dataset.factory];
  const kHasSound = script.dataset.sound === 'yes';
  const kFiles = script.dataset.files ? script.dataset.files.split(';') : [];
  // The keys of the strip under the page on a touch screen, and the board
  // squares a tap places a piece on (ReadSquares).
  const kStripKeys = Array.from(script.dataset.strip || '');
  const kSquares = ReadSquares(script.dataset.squares || '');

  // The picture (the program's pixels, one to one, shown as it is where the
  // page is at a whole-number scale) and the view that shows it scaled
  // sharply between whole numbers.
  const canvas = document.getElementById('screen');
  const view = document.getElementById('view');
  const screenText = document.getElementById('text');
  const status = document.getElementById('status');
  const bar = document.getElementById('bar');
  const strip = document.getElementById('strip');
  const typing = document.getElementById('typing');

  // The settings in the page's address, and the value of the console's
  // setting each gives (console/model/include/hairylark/settings.h).
  const kSettings = {
    pace: { variable: 'HAIRYLARK_PACE', values: { pc: 'pc', off: 'off' } },
    blink: { variable: 'HAIRYLARK_BLINK', values: { on: 'emulate', off: 'off' } },
    audio: { variable: 'HAIRYLARK_AUDIO', values: { on: 'auto', off: 'off' } },
    scale: { variable: 'HAIRYLARK_SCALE', values: { sharp: 'sharp', whole: 'whole' } },
  };

  // The keys that type a control character on the PC's keyboard.
  const kControlKeys = { Enter: 0x0D, Tab: 0x09, Backspace: 0x08, Escape: 0x1B };
  // Keys that give nothing when pressed alone, as on the PC (Pause alone
  // only paused its screen).
  const kKeysGivingNothing = new Set([
    'Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'Hyper', 'Super', 'Fn', 'FnLock',
    'CapsLock', 'NumLock', 'ScrollLock', 'Symbol', 'SymbolLock', 'Dead', 'Process', 'Compose',
    'Pause',
  ]);
  // The browser's own keys: full screen, its tools.
  const kBrowserKeys = new Set(['F11', 'F12']);
  // The keys without a character, by the browser's name of each, with the
  // PC's scan code; the program's console gives their Shift and Alt forms
  // the PC's codes of those (console/model/include/hairylark/pc_keyboard.h).
  const kScanCodes = {
    F1: 0x3B, F2: 0x3C, F3: 0x3D, F4: 0x3E, F5: 0x3F,
    F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44,
    Home: 0x47, ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4B, ArrowRight: 0x4D,
    End: 0x4F, ArrowDown: 0x50, PageDown: 0x51, Insert: 0x52, Delete: 0x53,
  };
  const kShiftTabScanCode = 0x0F;
  // What a key is to the module (console/web/private/page_bridge.h): a
  // character's code point; kWithoutCharacter + the modifier (1 Shift, 3
  // Alt) * 256 + the scan code for a key without one (scan code 0: a key
  // the PC did not have); kAltWithCharacter + the code point for Alt with a
  // character's key.
  const kWithoutCharacter = 0x110000;
  const kAltWithCharacter = 0x200000;
  const kShift = 1;
  const kAlt = 3;
  // The keys without a character that a strip may hold, by the sign on
  // each (STRIP in web/CMakeLists.txt): the arrows, Esc and Enter.
  const kStripSigns = {
    '\u2190': { key: kWithoutCharacter + kScanCodes.ArrowLeft, name: 'Left' },
    '\u2191': { key: kWithoutCharacter + kScanCodes.ArrowUp, name: 'Up' },
    '\u2192': { key: kWithoutCharacter + kScanCodes.ArrowRight, name: 'Right' },
    '\u2193': { key: kWithoutCharacter + kScanCodes.ArrowDown, name: 'Down' },
    '\u238B': { key: 0x1B, name: 'Esc' },
    '\u23CE': { key: 0x0D, name: 'Enter' },
  };

  // The character of a key as the PC's keyboard named its keys, for Alt
  // with it: the letter or digit on the key, whatever the layout makes of
  // it with Alt.
  function KeyCharacter(event) {
    const named = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(event.code || '');
    if (named) {
      return (named[1] || named[2]).toLowerCase().codePointAt(0);
    }
    const symbols = { Minus: '-', Equal: '=' };
    if (event.code in symbols) {
      return symbols[event.code].codePointAt(0);
    }
    const characters = Array.from(event.key);
    return characters.length === 1 ? characters[0].codePointAt(0) : 0;
  }

  // The tune's sounds: square waves at the level of the console's own tone
  // output, with a ramp at each end so that they do not click, each
  // scheduled so that it is heard when the program starts it: on the audio
  // clock, less the time the clock's output takes to reach the speaker.
  // The clock renders in large blocks (a latency meant for playback),
  // which costs a fraction of the CPU that small ones do. A new run starts
  // the latency after the program asks for it, and a little more, so that
  // it is scheduled before its first block renders; more again while the
  // clock is suspended and must wake first.
  const kToneLevel = 6000 / 32768;
  const kRampSeconds = 0.002;
  const kAudioLatency = 'playback';
  const kScheduleMarginMs = 15;
  const kWakeMarginMs = 120;
  // Until the clock has run and said its latency.
  const kLatencyGuessMs = 50;
  const kSettleMs = 40;

  // What a key press is to the program: the break key, a key as the module
  // takes it (a character, the PC's control characters included, or a key
  // without one and its scan code), or nothing; null when the key stays the
  // browser's.
  function ClassifyKey(event) {
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if (event.ctrlKey && !altGraph &&
        (event.key === 'c' || event.key === 'C' || event.code === 'Pause' ||
         event.key === 'Pause' || event.key === 'Cancel')) {
      return { breaks: true };
    }
    // A device's own on-screen keyboard often names no key: its text comes
    // as input (TypeText).
    if (((event.ctrlKey || event.metaKey) && !altGraph) || kBrowserKeys.has(event.key) ||
        event.isComposing || event.key === 'Unidentified' || event.keyCode === 229) {
      return null;
    }
    if (kKeysGivingNothing.has(event.key)) {
      return {};
    }
    const alt = event.altKey && !altGraph;
    if (event.key in kScanCodes) {
      const modifier = alt ? kAlt : (event.shiftKey ? kShift : 0);
      return { character: kWithoutCharacter + modifier * 256 + kScanCodes[event.key] };
    }
    if (alt) {
      return { character: kAltWithCharacter + KeyCharacter(event) };
    }
    if (event.key === 'Tab' && event.shiftKey) {
      return { character: kWithoutCharacter + kShiftTabScanCode };
    }
    if (event.key in kControlKeys) {
      return { character: kControlKeys[event.key] };
    }
    const characters = Array.from(event.key);
    if (characters.length === 1) {
      return { character: characters[0].codePointAt(0) };
    }
    return { character: kWithoutCharacter };
  }

  // The settings of the address as the console's environment; what is
  // wrong with them, in words.
  function ReadSettings(search) {
    const environment = {};
    const problems = [];
    for (const [name, value] of new URLSearchParams(search)) {
      const setting = kSettings[name];
      if (!setting) {
        problems.push(`“${name}” is no setting (there are ${Object.keys(kSettings).join(', ')})`);
      } else if (!(value in setting.values)) {
        problems.push(`${name}=${value}: ${name} is ${Object.keys(setting.values).join(' or ')}`);
      } else {
        environment[setting.variable] = setting.values[value];
      }
    }
    return { environment, problems };
  }

  // "13 5 ABCDEFGHIJKL 5 2 123456789": the board's squares, as the screen
  // column of the first, the columns between two and the key of each, then
  // the same for its rows; null without squares.
  function ReadSquares(text) {
    const parts = text.split(' ');
    if (parts.length !== 6) {
      return null;
    }
    const axis = (first, step, keys) => ({ first: Number(first), step: Number(step), keys: Array.from(keys) });
    return { columns: axis(parts[0], parts[1], parts[2]), rows: axis(parts[3], parts[4], parts[5]) };
  }

  // The key of the square nearest a cell along one axis, or null when the
  // cell is not on one.
  function SquareKey(axis, cell) {
    const index = Math.round((cell - axis.first) / axis.step);
    if (index < 0 || index >= axis.keys.length ||
        Math.abs(cell - (axis.first + index * axis.step)) > Math.floor(axis.step / 2)) {
      return null;
    }
    return axis.keys[index];
  }

  // The page's scaling, as the window's (console/pixels/page_scale.cpp,
  // whose tests hold the worked cases; the browser tests compare the page's
  // pixels with its pictures): whole numbers of the screen's own pixels,
  // more down than across once there is room, as on the PC's 4:3 monitor;
  // between whole numbers "sharp bilinear", drawn at the next whole number
  // above and smoothed down to fill the room.
  const kMostHorizontal = 64;
  function VerticalScaleFor(horizontal) {
    return Math.floor((horizontal * 6 + 2) / 5);
  }
  function FitPage(areaWidth, areaHeight, pictureWidth, pictureHeight, wholeOnly) {
    const fits = (h) => pictureWidth * h <= areaWidth && pictureHeight * VerticalScaleFor(h) <= areaHeight;
    let horizontal = 1;
    while (horizontal < kMostHorizontal && fits(horizontal + 1)) {
      horizontal += 1;
    }
    const whole = {
      horizontal, vertical: VerticalScaleFor(horizontal),
      width: pictureWidth * horizontal, height: pictureHeight * VerticalScaleFor(horizontal),
    };
    whole.x = Math.trunc((areaWidth - whole.width) / 2);
    whole.y = Math.trunc((areaHeight - whole.height) / 2);
    const wholeFits = whole.x >= 0 && whole.y >= 0;
    if (wholeOnly || (wholeFits && horizontal === kMostHorizontal)) {
      return whole;
    }
    const sharp = { horizontal: wholeFits ? horizontal + 1 : 1 };
    sharp.vertical = VerticalScaleFor(sharp.horizontal);
    const drawnWidth = pictureWidth * sharp.horizontal;
    const drawnHeight = pictureHeight * sharp.vertical;
    const width = Math.max(areaWidth, 1);
    const height = Math.max(areaHeight, 1);
    if (width * drawnHeight <= height * drawnWidth) {
      sharp.width = width;
      sharp.height = Math.max(Math.floor((drawnHeight * width) / drawnWidth), 1);
    } else {
      sharp.height = height;
      sharp.width = Math.max(Math.floor((drawnWidth * height) / drawnHeight), 1);
    }
    if (wholeFits && (sharp.width <= whole.width || sharp.height <= whole.height)) {
      return whole;
    }
    sharp.x = Math.trunc((areaWidth - sharp.width) / 2);
    sharp.y = Math.trunc((areaHeight - sharp.height) / 2);
    return sharp;
  }

  // For each pixel of a fit along one axis, the two picture pixels it
  // blends and the second's weight in 256ths (ScalePicture's taps).
  function Taps(pictureSize, scale, shownSize) {
    const prescaled = pictureSize * scale;
    const taps = { first: new Int32Array(shownSize), second: new Int32Array(shownSize),
                   weight: new Int32Array(shownSize) };
    for (let index = 0; index < shownSize; ++index) {
      const point = (2 * index + 1) * prescaled - shownSize;
      if (point < 0) {
        continue;
      }
      const before = Math.floor(point / (2 * shownSize));
      const after = Math.min(before + 1, prescaled - 1);
      taps.first[index] = Math.floor(before / scale);
      taps.second[index] = Math.floor(after / scale);
      if (taps.second[index] !== taps.first[index]) {
        taps.weight[index] = Math.floor(((point % (2 * shownSize)) * 256) / (2 * shownSize));
      }
    }
    return taps;
  }

  // The span of fit pixels that picture pixels [first, end) reach.
  function Reached(first, end, pictureSize, shownSize) {
    const from = Math.max(Math.floor((first * shownSize) / pictureSize) - 1, 0);
    const to = Math.min(Math.floor((end * shownSize + pictureSize - 1) / pictureSize) + 1, shownSize);
    return [from, to];
  }

  // The view: where the page is and how it is scaled, fitted anew whenever
  // the room for it changes.
  class View {
    constructor() {
      this.fit = null;
      this.area = '';
      this.image = null;
      this.across = null;
      this.down = null;
      this.context = view.getContext('2d', { alpha: false });
      this.wholeOnly = false;
      this.drawn = false;
    }

    get sharp() {
      return this.fit !== null && !(this.fit.width === canvas.width * this.fit.horizontal &&
                                   this.fit.height === canvas.height * this.fit.vertical);
    }

    // The room is the viewport (the visual one, as a phone's keyboard or
    // bars leave it) less the lines under the page; in the screen's own
    // pixels.
    Refit(picture) {
      const pixelRatio = window.devicePixelRatio || 1;
      const visual = window.visualViewport;
      const useVisual = visual && Math.abs(visual.scale - 1) < 0.01;
      const widthPx = useVisual ? visual.width : document.documentElement.clientWidth;
      const heightPx = useVisual ? visual.height : window.innerHeight;
      const below = bar.offsetHeight + (strip.hidden ? 0 : strip.offsetHeight);
      const areaWidth = Math.floor(widthPx * pixelRatio);
      const areaHeight = Math.floor((heightPx - below) * pixelRatio);
      const area = `${areaWidth}x${areaHeight}@${pixelRatio}`;
      if (area === this.area) {
        return;
      }
      this.area = area;
      document.querySelector('main').classList.remove('unfitted');
      this.fit = FitPage(areaWidth, areaHeight, canvas.width, canvas.height, this.wholeOnly);
      const fit = this.fit;
      // The picture itself, scaled by the browser, where that is exact: a
      // whole number, at a size of whole CSS pixels. Else the view, drawn
      // here, with the border's colour to the next whole CSS pixel.
      const cssWidth = Math.ceil(fit.width / pixelRatio);
      const cssHeight = Math.ceil(fit.height / pixelRatio);
      this.drawn = this.sharp || cssWidth * pixelRatio !== fit.width ||
                   cssHeight * pixelRatio !== fit.height;
      const shown = this.drawn ? view : canvas;
      const hidden = this.drawn ? canvas : view;
      hidden.hidden = true;
      shown.hidden = false;
      // At whole CSS pixels, which are whole pixels of the screen, so that
      // nothing resamples the page.
      const top = Math.max(Math.floor((heightPx - below - fit.height / pixelRatio) / 2), 0);
      shown.style.width = `${cssWidth}px`;
      shown.style.height = `${cssHeight}px`;
      shown.style.left = `${Math.floor(fit.x / pixelRatio)}px`;
      shown.style.top = `${top}px`;
      bar.style.marginTop = `${top + Math.max(fit.height, 0) / pixelRatio}px`;
      if (this.drawn) {
        view.width = Math.round(cssWidth * pixelRatio);
        view.height = Math.round(cssHeight * pixelRatio);
        this.image = new ImageData(view.width, view.height);
        this.across = Taps(canvas.width, fit.horizontal, fit.width);
        this.down = Taps(canvas.height, fit.vertical, fit.height);
        if (picture) {
          this.Draw(picture, 0, 0, canvas.width, canvas.height);
        }
      } else {
        this.image = null;
      }
    }

    // Brings the view up to date with a changed rectangle of the picture.
    Draw(picture, x, y, width, height) {
      if (!this.drawn) {
        return;
      }
      const fit = this.fit;
      const [left, right] = Reached(x, x + width, canvas.width, fit.width);
      const [top, bottom] = Reached(y, y + height, canvas.height, fit.height);
      const source = picture.data;
      const target = this.image.data;
      const stride = canvas.width * 4;
      for (let row = top; row < bottom; ++row) {
        const first = this.down.first[row] * stride;
        const second = this.down.second[row] * stride;
        const down = this.down.weight[row];
        let at = (row * view.width + left) * 4;
        for (let column = left; column < right; ++column) {
          const a = this.across.first[column] * 4;
          const b = this.across.second[column] * 4;
          const across = this.across.weight[column];
          for (let channel = 0; channel < 3; ++channel) {
            const upper = source[first + a + channel] * (256 - across) + source[first + b + channel] * across;
            const lower = source[second + a + channel] * (256 - across) + source[second + b + channel] * across;
            target[at + channel] = (upper * (256 - down) + lower * down + 32768) >> 16;
          }
          target[at + 3] = 255;
          at += 4;
        }
      }
      this.Pad(left, right, top, bottom);
      const padRight = right === fit.width ? view.width : right;
      const padBottom = bottom === fit.height ? view.height : bottom;
      this.context.putImageData(this.image, 0, 0, left, top, padRight - left, padBottom - top);
    }

    // The view's pixels past the fit's right and bottom edges repeat the
    // edge's (the border), where a drawn rectangle reaches them.
    Pad(left, right, top, bottom) {
      const fit = this.fit;
      const data = this.image.data;
      const stride = view.width * 4;
      const copy = (to, from) => data.copyWithin(to, from, from + 4);
      if (right === fit.width) {
        for (let row = top; row < bottom; ++row) {
          for (let column = fit.width; column < view.width; ++column) {
            copy(row * stride + column * 4, row * stride + (fit.width - 1) * 4);
          }
        }
      }
      if (bottom === fit.height) {
        for (let row = fit.height; row < view.height; ++row) {
          data.copyWithin(row * stride + left * 4, (fit.height - 1) * stride + left * 4,
                          (fit.height - 1) * stride + view.width * 4);
        }
      }
    }

    // The cell (1-based row and column) under a point of the viewport, or
    // null off the page's cells.
    CellAt(clientX, clientY) {
      const box = (this.drawn ? view : canvas).getBoundingClientRect();
      const pixelRatio = window.devicePixelRatio || 1;
      const x = (((clientX - box.left) * pixelRatio) / this.fit.width) * canvas.width - kBorderPx;
      const y = (((clientY - box.top) * pixelRatio) / this.fit.height) * canvas.height - kBorderPx;
      const column = Math.floor(x / kCellWidthPx) + 1;
      const row = Math.floor(y / kCellHeightPx) + 1;
      return row >= 1 && row <= 25 && column >= 1 && column <= 80 ? { row, column } : null;
    }
  }
  const kBorderPx = 8;
  const kCellWidthPx = 8;
  const kCellHeightPx = 16;

  // The page's audio: one context for every run, started by the first key
  // or tap (browsers allow sound only after a gesture). While no tune plays
  // it is suspended, as an audio clock that runs renders silence all the
  // time.
  class PageAudio {
    constructor(enabled) {
      this.enabled = enabled;
      this.context = null;
      this.voices = new Set();
      this.sounds = [];
      this.run = null;
      this.playsUntil = 0;
      this.idleTimer = null;
      this.latencyMs = kLatencyGuessMs;
      this.wokeMs = 0;
      this.clockAhead = null;
    }

    Start() {
      if (!this.enabled) {
        return;
      }
      if (!this.context) {
        this.context = new AudioContext({ latencyHint: kAudioLatency });
        this.context.suspend();
        this.context.addEventListener('statechange', () => this.Running());
      }
    }

    // The time from a sound handed to the clock to the speaker.
    Latency() {
      const context = this.context;
      if (this.Settled()) {
        this.latencyMs = ((context.outputLatency || 0) + (context.baseLatency || 0)) * 1000;
      }
      return this.latencyMs;
    }

    // Whether the clock has run long enough to fill its output and say its
    // latency: until then its present races ahead of what is heard.
    Settled() {
      return this.context.state === 'running' && performance.now() - this.wokeMs > kSettleMs;
    }

    // How long after now the start of a new run can be heard; 0 without
    // audio, whose runs need no lead.
    LeadMs() {
      if (!this.context || this.context.state === 'closed') {
        return 0;
      }
      const running = this.context.state === 'running';
      return this.Latency() + (running ? kScheduleMarginMs : kWakeMarginMs);
    }

    // How far the audio clock is ahead of the page's, in seconds. Its
    // present moves on a block of frames at a time: the largest reading
    // since it woke is the one taken as a block began.
    ReadClock() {
      const ahead = this.context.currentTime - performance.now() / 1000;
      if (this.clockAhead === null || ahead > this.clockAhead) {
        this.clockAhead = ahead;
      }
      return this.clockAhead;
    }

    // The audio clock's time that is heard at a moment of the page's clock.
    ContextTimeHeardAt(performanceMs) {
      return this.ReadClock() + (performanceMs - this.Latency()) / 1000;
    }

    Wake() {
      clearTimeout(this.idleTimer);
      if (this.context.state === 'suspended') {
        this.wokeMs = Infinity;
        this.clockAhead = null;
        this.context.resume().then(() => {
          this.wokeMs = performance.now();
        });
      }
    }

    // The clock runs: the sounds of the run that waited for it go on it,
    // once the clock has moved and knows its latency.
    Running() {
      if (this.context.state !== 'running' || !this.run || this.run.startFrame !== null) {
        return;
      }
      if (!this.Settled()) {
        if (this.context.state === 'running' && performance.now() > this.wokeMs) {
          this.ReadClock();
        }
        setTimeout(() => this.Running(), 1);
        return;
      }
      this.Place(this.run);
      for (const sound of this.run.waiting) {
        this.Schedule(sound);
      }
      this.run.waiting = [];
    }

    Place(run) {
      const rate = this.context.sampleRate;
      run.startFrame = Math.round(this.ContextTimeHeardAt(run.startMs) * rate);
    }

    // A sound of the run that starts at runStartMs on the page's clock,
    // from one frame to another of the run.
    Sound(runStartMs, startFrame, endFrame, frequencyHz) {
      if (!this.context || this.context.state === 'closed') {
        return;
      }
      this.Wake();
      if (!this.run || this.run.startMs !== runStartMs) {
        this.run = { startMs: runStartMs, startFrame: null, waiting: [] };
        if (this.Settled()) {
          this.Place(this.run);
        } else {
          this.Running();
        }
      }
      const sound = { run: this.run, startFrame, endFrame, frequencyHz };
      if (this.run.startFrame === null) {
        this.run.waiting.push(sound);
      } else {
        this.Schedule(sound);
      }
    }

    Schedule({ run, startFrame, endFrame, frequencyHz }) {
      const rate = this.context.sampleRate;
      // Whole frames of the clock, so that each sound starts on its sample.
      const start = (run.startFrame + startFrame) / rate;
      const end = (run.startFrame + endFrame) / rate;
      this.sounds.push({
        startSeconds: start, frequencyHz, durationSeconds: end - start,
        programMs: run.startMs + (startFrame / rate) * 1000,
        scheduledSeconds: this.context.currentTime,
      });
      this.playsUntil = Math.max(this.playsUntil, end);
      this.SuspendWhenSilent();
      if (frequencyHz === 0) {
        return;
      }
      const oscillator = new OscillatorNode(this.context, { type: 'square', frequency: frequencyHz });
      const gain = new GainNode(this.context, { gain: 0 });
      const ramp = Math.min(kRampSeconds, (end - start) / 2);
      gain.gain.setValueAtTime(0, start);
      gain.gain.linearRampToValueAtTime(kToneLevel, start + ramp);
      gain.gain.setValueAtTime(kToneLevel, end - ramp);
      gain.gain.linearRampToValueAtTime(0, end);
      oscillator.connect(gain).connect(this.context.destination);
      oscillator.start(start);
      oscillator.stop(end);
      const voice = { oscillator, gain, start };
      this.voices.add(voice);
      oscillator.onended = () => {
        gain.disconnect();
        this.voices.delete(voice);
      };
    }

    // Suspends the clock a second after the last sound has ended.
    SuspendWhenSilent() {
      clearTimeout(this.idleTimer);
      const silentIn = this.playsUntil - this.context.currentTime;
      this.idleTimer = setTimeout(() => {
        if (this.voices.size === 0 && this.context.currentTime >= this.playsUntil &&
            !(this.run && this.run.waiting.length > 0)) {
          this.context.suspend();
        }
      }, Math.max(silentIn, 0) * 1000 + 1000);
    }

    // Silence from a moment of the page's clock on: what starts later never
    // sounds, what sounds then is cut short.
    Silence(fromMs) {
      if (!this.context || !this.run) {
        return;
      }
      if (this.run.startFrame === null) {
        this.run.waiting = this.run.waiting.filter(
          (sound) => sound.startFrame / this.context.sampleRate * 1000 < fromMs - this.run.startMs);
        return;
      }
      const at = this.run.startFrame / this.context.sampleRate + (fromMs - this.run.startMs) / 1000;
      this.playsUntil = Math.min(this.playsUntil, at + kRampSeconds);
      this.SuspendWhenSilent();
      this.sounds = this.sounds.filter((sound) => sound.startSeconds < at);
      for (const sound of this.sounds) {
        sound.durationSeconds = Math.min(sound.durationSeconds, at - sound.startSeconds);
      }
      for (const voice of this.voices) {
        if (voice.start >= at) {
          voice.oscillator.stop(at);
          continue;
        }
        const level = voice.gain.gain;
        if (level.cancelAndHoldAtTime) {
          level.cancelAndHoldAtTime(at);
        } else {
          level.cancelScheduledValues(at);
          level.setValueAtTime(kToneLevel, at);
        }
        level.linearRampToValueAtTime(0, at + kRampSeconds);
        voice.oscillator.stop(at + kRampSeconds);
      }
    }
  }

  // One run of the program: what its module calls, and its keys.
  class Run {
    constructor(audio) {
      this.audio = audio;
      this.keys = [];
      this.breakPressed = false;
      this.over = false;
      this.letGo = false;
      this.wake = null;
      this.timer = null;
      this.image = null;
      this.context = null;
      this.pending = new Map();
      this.frameRequested = false;
      this.cells = new Uint8Array(4000);
      for (let at = 0; at < 4000; at += 2) {
        this.cells[at] = 0x20;
        this.cells[at + 1] = 0x07;
      }
      this.cursorState = { row: 1, column: 1, visible: false };
      this.text = '';
      this.cellsDrawn = false;
      this.charactersShown = false;
      this.charactersDrawn = false;
      this.end = new Promise((resolve, reject) => {
        this.resolveEnd = resolve;
        this.rejectEnd = reject;
      });
      // A failed run is said on the page; the promise is there for scripts.
      this.end.catch(() => {});
    }

    // The page's side.
    Type(character) {
      this.keys.push(character);
      this.WakeUp();
    }
    PressBreak() {
      this.breakPressed = true;
      this.WakeUp();
    }
    LetGo() {
      this.letGo = true;
      this.WakeUp();
    }
    WakeUp() {
      clearTimeout(this.timer);
      const wake = this.wake;
      this.wake = null;
      if (wake) {
        wake();
      }
    }
    Cells() {
      const cells = [];
      for (let at = 0; at < 4000; at += 2) {
        cells.push([this.cells[at], this.cells[at + 1]]);
      }
      return cells;
    }
    Finish(text) {
      this.over = true;
      ShowStatus(text, true);
    }

    // The module's side (console/web/private/page_bridge.h).
    attach(heap, pointer, width, height, glyphs) {
      this.glyphs = Array.from(glyphs, (code) => String.fromCodePoint(code));
      // Opaque: the page is never see-through, and the browser need not
      // blend it.
      this.context = canvas.getContext('2d', { alpha: false });
      this.image = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, width * height * 4),
                                 width, height);
      if (!shown.fit) {
        refit();  // a page behind others has no frame to fit it in yet
      }
    }
    // The program may redraw a row many times between two frames of the
    // page (the logo slide does); the canvas takes, once a frame, the span
    // of each row that changed. A hidden page draws at once: it has no
    // frames. A run the page has let go draws no more: the canvas is the
    // next run's.
    draw(x, y, width, height) {
      if (this.letGo) {
        return;
      }
      const band = y * 1024 + height;
      const span = this.pending.get(band);
      this.pending.set(band, span ? [Math.min(span[0], x), Math.max(span[1], x + width)]
                                  : [x, x + width]);
      if (!this.cellsDrawn || document.hidden) {
        this.Present();
      } else if (!this.frameRequested) {
        this.frameRequested = true;
        requestAnimationFrame(() => this.Present());
      }
    }
    Present() {
      this.frameRequested = false;
      for (const [band, span] of this.pending) {
        const [y, height] = [Math.floor(band / 1024), band % 1024];
        this.context.putImageData(this.image, 0, 0, span[0], y, span[1] - span[0], height);
        shown.Draw(this.image, span[0], y, span[1] - span[0], height);
      }
      this.pending.clear();
      if (!this.cellsDrawn) {
        this.cellsDrawn = true;
        performance.mark('hairylark-first-cells');
      }
      if (this.charactersShown && !this.charactersDrawn) {
        this.charactersDrawn = true;
        performance.mark('hairylark-first-characters');
      }
    }
    screen(cells, row, column, visible) {
      this.cells.set(cells);
      this.cursorState = { row, column, visible };
      if (!this.charactersShown) {
        for (let at = 0; at < 4000; at += 2) {
          const code = cells[at];
          if (code !== 0x20 && code !== 0x00 && code !== 0xFF) {
            this.charactersShown = true;
            break;
          }
        }
      }
    }
    // The screen's rows are read out here, not as it changes: a
    // presentation's page, or the board, once it is all there.
    awaitsKey() {
      this.Present();
      let rows = '';
      for (let row = 0; row < 25; ++row) {
        let line = '';
        for (let at = row * 160; at < row * 160 + 160; at += 2) {
          line += this.glyphs[this.cells[at]];
        }
        rows += `${line.trimEnd()}\n`;
      }
      if (rows !== this.text) {
        this.text = rows;
        ShowText(rows);
      }
      performance.mark('hairylark-awaits-key');
    }
    takeKey() {
      return this.keys.length > 0 ? this.keys.shift() : -1;
    }
    takeBreak() {
      const pressed = this.breakPressed;
      this.breakPressed = false;
      return pressed;
    }
    discardKeys() {
      this.keys.length = 0;
    }
    waitForInput(milliseconds) {
      return new Promise((resolve) => {
        this.wake = resolve;
        if (milliseconds >= 0) {
          this.timer = setTimeout(() => this.WakeUp(), Math.ceil(milliseconds));
        }
      });
    }
    released() {
      return this.letGo;
    }
    ended(kind) {
      this.Present();
      this.Finish(`${kName} has ended.`);
      this.resolveEnd(kind);
    }
    failed(what) {
      this.Finish(`${kName} could not run: ${what}`);
      this.rejectEnd(new Error(what));
    }
    audioRate() {
      return this.audio.context ? this.audio.context.sampleRate : 0;
    }
    audioLeadMs() {
      return this.audio.LeadMs();
    }
    sound(runStartMs, startFrame, endFrame, frequencyHz) {
      this.audio.Sound(runStartMs, startFrame, endFrame, frequencyHz);
    }
    silence(fromMs) {
      this.audio.Silence(fromMs);
    }
  }

  const settings = ReadSettings(window.location.search);
  const audio = new PageAudio(settings.environment.HAIRYLARK_AUDIO !== 'off');
  const shown = new View();
  shown.wholeOnly = settings.environment.HAIRYLARK_SCALE === 'whole';
  const hasTouch = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
  let soundWaitsForKey = kHasSound && audio.enabled;
  let current = null;

  // The screen's text for screen readers and for copying: one element a
  // row, read out politely.
  const rowElements = [];
  for (let row = 0; row < 25; ++row) {
    rowElements.push(screenText.appendChild(document.createElement('div')));
  }
  function ShowText(rows) {
    const lines = rows.split('\n');
    for (let row = 0; row < 25; ++row) {
      if (rowElements[row].textContent !== (lines[row] || '')) {
        rowElements[row].textContent = lines[row] || '';
      }
    }
  }

  const kStartTheSound = hasTouch ? 'Tap the page or press a key to start the sound.'
                                  : 'Press a key to start the sound.';

  function ShowStatus(text, offerRerun) {
    status.textContent = [text, ...settings.problems.map((problem) => `${problem}.`)].join(' ');
    if (offerRerun) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Run it again';
      button.addEventListener('click', () => {
        audio.Start();
        StartRun();
      });
      status.append(button);
    }
  }

  // The files the program finds beside it (FLIPSIE's board), fetched from
  // beside the page once; a file that is not there is not in its file
  // system either, and the program meets that as it would on the PC.
  const files = Promise.all(kFiles.map(async (name) => {
    try {
      const response = await fetch(name);
      return response.ok ? [name, new Uint8Array(await response.arrayBuffer())] : null;
    } catch (error) {
      return null;
    }
  }));

  async function StartRun() {
    if (current) {
      current.LetGo();
    }
    const run = new Run(audio);
    current = run;
    audio.sounds = [];
    const found = kFiles.length > 0 ? (await files).filter((file) => file !== null) : [];
    // The module compiles meanwhile (the page preloads it).
    kFactory({
      page: run,
      preRun: [(module) => {
        Object.assign(module.ENV, settings.environment);
        for (const [name, bytes] of found) {
          module.FS.writeFile(name, bytes);
        }
      }],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    }).catch((error) => run.failed(String(error)));
    ShowStatus(soundWaitsForKey ? kStartTheSound : '', false);
  }

  // A key, a tap or a key of the strip: the first starts the sound.
  function Gesture() {
    audio.Start();
    if (soundWaitsForKey) {
      soundWaitsForKey = false;
      ShowStatus('', false);
    }
    const run = current;
    return run && !run.over ? run : null;
  }

  window.addEventListener('keydown', (event) => {
    if (!current || current.over) {
      return;
    }
    const outcome = ClassifyKey(event);
    if (outcome === null) {
      return;
    }
    event.preventDefault();
    const run = Gesture();
    if (outcome.breaks) {
      run.PressBreak();
    } else if (outcome.character !== undefined) {
      run.Type(outcome.character);
    }
  });

  // What the device's own keyboard typed (the strip's keyboard key opens
  // it) that came as text rather than as keys.
  typing.addEventListener('input', () => {
    const run = Gesture();
    for (const character of Array.from(typing.value)) {
      if (run) {
        run.Type(character.codePointAt(0));
      }
    }
    typing.value = '';
  });

  // A tap on the page: on a square of the board, the keys that place a
  // piece there; elsewhere, a key.
  function Tap(event) {
    const run = Gesture();
    if (!run) {
      return;
    }
    const cell = shown.CellAt(event.clientX, event.clientY);
    const column = cell && kSquares ? SquareKey(kSquares.columns, cell.column) : null;
    const row = cell && kSquares ? SquareKey(kSquares.rows, cell.row) : null;
    if (column !== null && row !== null) {
      run.Type(column.codePointAt(0));
      run.Type(row.codePointAt(0));
    } else {
      run.Type(0x20);
    }
  }
  for (const element of [canvas, view]) {
    element.addEventListener('pointerdown', (event) => {
      element.focus();
      audio.Start();
      if (event.pointerType === 'touch' || event.pointerType === 'pen') {
        event.preventDefault();
        Tap(event);
      }
    });
  }

  // The strip under the page on a touch screen: the program's own keys,
  // the break key, and a key that opens the device's keyboard.
  function StripKey(label, name, press) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    if (label.length > 1) {
      button.className = 'wide';
    }
    if (name) {
      button.setAttribute('aria-label', name);
    }
    button.addEventListener('click', press);
    strip.append(button);
  }
  if (hasTouch) {
    for (const key of kStripKeys) {
      const sign = kStripSigns[key];
      StripKey(key, sign ? sign.name : '', () => {
        const run = Gesture();
        if (run) {
          run.Type(sign ? sign.key : key.codePointAt(0));
        }
      });
    }
    StripKey('Break', 'Break (Ctrl+Break)', () => {
      const run = Gesture();
      if (run) {
        run.PressBreak();
      }
    });
    StripKey('\u2328', 'Keyboard', () => {
      Gesture();
      typing.focus();
    });
    strip.hidden = false;
  }

  document.getElementById('copy').addEventListener('click', async () => {
    const text = current ? current.text : '';
    try {
      await navigator.clipboard.writeText(text);
    } catch (error) {
      // Without the clipboard's interface (an address that is not secure):
      // the text element, selected and copied.
      const selection = window.getSelection();
      selection.selectAllChildren(screenText);
      document.execCommand('copy');
      selection.removeAllRanges();
    }
  });

  // Fitted before the first frame, and anew whenever the room changes: a
  // resize, a turn of the device, the visual viewport (a phone's keyboard
  // or its bars), the page's own lines under the canvas.
  const refit = () => shown.Refit(current ? current.image : null);
  window.addEventListener('resize', refit);
  window.addEventListener('orientationchange', refit);
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', refit);
  }
  new ResizeObserver(refit).observe(bar);
  requestAnimationFrame(refit);

  // The page's scripting interface (web/README.md).
  window.hairylark = {
    cells: () => current.Cells(),
    cursor: () => ({ ...current.cursorState }),
    get ended() {
      return current.end;
    },
    sounds: () => audio.sounds.map((sound) => ({ ...sound })),
    text: () => (current ? current.text : ''),
    fit: () => ({ ...shown.fit, sharp: shown.sharp, drawn: shown.drawn }),
    audioClock: () => {
      const context = audio.context;
      return context ? {
        performanceMs: performance.now(), contextSeconds: context.currentTime,
        outputLatency: context.outputLatency || 0, baseLatency: context.baseLatency || 0,
        state: context.state,
      } : null;
    },
  };

  StartRun();
}());
