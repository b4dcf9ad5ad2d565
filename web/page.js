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

  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');

  // The settings in the page's address, and the value of the console's
  // setting each gives (console/model/include/hairylark/settings.h).
  const kSettings = {
    pace: { variable: 'HAIRYLARK_PACE', values: { pc: 'pc', off: 'off' } },
    blink: { variable: 'HAIRYLARK_BLINK', values: { on: 'emulate', off: 'off' } },
    audio: { variable: 'HAIRYLARK_AUDIO', values: { on: 'auto', off: 'off' } },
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
    F1: 0x3B,
    F2: 0x3C,
    F3: 0x3D,
    F4: 0x3E,
    F5: 0x3F,
    F6: 0x40,
    F7: 0x41,
    F8: 0x42,
    F9: 0x43,
    F10: 0x44,
    Home: 0x47,
    ArrowUp: 0x48,
    PageUp: 0x49,
    ArrowLeft: 0x4B,
    ArrowRight: 0x4D,
    End: 0x4F,
    ArrowDown: 0x50,
    PageDown: 0x51,
    Insert: 0x52,
    Delete: 0x53,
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

  // The character of a key as the PC's keyboard named its keys, for Alt
  // with it: the letter or digit on the key, whatever the layout makes of
  // it with Alt.
  function KeyCharacter(event) {
    const named = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(event.code || '');
    if (named) {
      return (named[1] || named[2]).toLowerCase().codePointAt(0);
    }
    const symbols = {Minus: '-', Equal: '='};
    if (event.code in symbols) {
      return symbols[event.code].codePointAt(0);
    }
    const characters = Array.from(event.key);
    return characters.length === 1 ? characters[0].codePointAt(0) : 0;
  }

  // The tune's sounds: square waves at the level of the console's own tone
  // output, with a ramp at each end so that they do not click, scheduled
  // this far ahead of the audio clock's present. The clock renders in large
  // blocks (a latency meant for playback), which costs a fraction of the
  // CPU that small ones do; the lead is longer than a block.
  const kToneLevel = 6000 / 32768;
  const kRampSeconds = 0.002;
  const kAudioLeadSeconds = 0.1;
  const kAudioLatency = 'playback';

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
    if (((event.ctrlKey || event.metaKey) && !altGraph) || kBrowserKeys.has(event.key) ||
        event.isComposing) {
      return null;
    }
    if (kKeysGivingNothing.has(event.key)) {
      return {};
    }
    const alt = event.altKey && !altGraph;
    if (event.key in kScanCodes) {
      const modifier = alt ? kAlt : (event.shiftKey ? kShift : 0);
      return {character: kWithoutCharacter + modifier * 256 + kScanCodes[event.key]};
    }
    if (alt) {
      return {character: kAltWithCharacter + KeyCharacter(event)};
    }
    if (event.key === 'Tab' && event.shiftKey) {
      return {character: kWithoutCharacter + kShiftTabScanCode};
    }
    if (event.key in kControlKeys) {
      return { character: kControlKeys[event.key] };
    }
    const characters = Array.from(event.key);
    if (characters.length === 1) {
      return { character: characters[0].codePointAt(0) };
    }
    return {character: kWithoutCharacter};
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

  // As the window does: the page is scaled by whole numbers of the
  // screen's own pixels, and once there is room, by more down than across,
  // as on the PC's 4:3 monitor (console/pixels/include/hairylark/page_scale.h).
  function VerticalScaleFor(horizontal) {
    return Math.round((horizontal * 6) / 5);
  }
  // Room kept under the canvas for the line (as page.html's style sets it),
  // so that fitting the canvas needs no layout of the page.
  const kStatusRoomPx = 48;
  function FitCanvas() {
    const pixelRatio = window.devicePixelRatio || 1;
    const width = window.innerWidth * pixelRatio;
    const height = (window.innerHeight - kStatusRoomPx) * pixelRatio;
    let horizontal = 1;
    while (canvas.width * (horizontal + 1) <= width &&
           canvas.height * VerticalScaleFor(horizontal + 1) <= height) {
      horizontal += 1;
    }
    canvas.style.width = `${(canvas.width * horizontal) / pixelRatio}px`;
    canvas.style.height = `${(canvas.height * VerticalScaleFor(horizontal)) / pixelRatio}px`;
  }

  // The page's audio: one context for every run, started by the first key
  // (browsers allow sound only after a gesture). While no tune plays it is
  // suspended, as an audio clock that runs renders silence all the time.
  class PageAudio {
    constructor(enabled) {
      this.enabled = enabled;
      this.context = null;
      this.voices = new Set();
      this.sounds = [];
      this.playsUntil = 0;
      this.idleTimer = null;
    }

    Start() {
      if (!this.enabled) {
        return;
      }
      if (!this.context) {
        this.context = new AudioContext({ latencyHint: kAudioLatency });
        this.context.suspend();
      }
    }

    // The first frame at which a run can start; -1 without audio. A
    // suspended clock stands still until it runs again: the run starts
    // that much later, its sounds in step all the same.
    FirstFrame() {
      if (!this.context || this.context.state === 'closed') {
        return -1;
      }
      clearTimeout(this.idleTimer);
      if (this.context.state === 'suspended') {
        this.context.resume();
      }
      const rate = this.context.sampleRate;
      return Math.ceil((this.context.currentTime + kAudioLeadSeconds) * rate);
    }

    // Suspends the clock a second after the last sound has ended.
    SuspendWhenSilent() {
      clearTimeout(this.idleTimer);
      const silentIn = this.playsUntil - this.context.currentTime;
      this.idleTimer = setTimeout(() => {
        if (this.voices.size === 0 && this.context.currentTime >= this.playsUntil) {
          this.context.suspend();
        }
      }, Math.max(silentIn, 0) * 1000 + 1000);
    }

    Sound(startFrame, endFrame, frequencyHz) {
      const rate = this.context.sampleRate;
      const start = startFrame / rate;
      const end = endFrame / rate;
      this.sounds.push({ startSeconds: start, frequencyHz, durationSeconds: end - start });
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

    // Silence from the frame on: what starts later never sounds, what
    // sounds then is cut short.
    Silence(fromFrame) {
      if (!this.context) {
        return;
      }
      const at = fromFrame / this.context.sampleRate;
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
    attach(heap, pointer, width, height) {
      // Opaque: the page is never see-through, and the browser need not
      // blend it.
      this.context = canvas.getContext('2d', { alpha: false });
      this.image = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, width * height * 4),
                                 width, height);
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
    awaitsKey() {
      this.Present();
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
    audioFirstFrame() {
      return this.audio.FirstFrame();
    }
    sound(startFrame, endFrame, frequencyHz) {
      this.audio.Sound(startFrame, endFrame, frequencyHz);
    }
    silence(fromFrame) {
      this.audio.Silence(fromFrame);
    }
  }

  const settings = ReadSettings(window.location.search);
  const audio = new PageAudio(settings.environment.HAIRYLARK_AUDIO !== 'off');
  let soundWaitsForKey = kHasSound && audio.enabled;
  let current = null;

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
    ShowStatus(soundWaitsForKey ? 'Press a key to start the sound.' : '', false);
  }

  window.addEventListener('keydown', (event) => {
    const run = current;
    if (!run || run.over) {
      return;
    }
    const outcome = ClassifyKey(event);
    if (outcome === null) {
      return;
    }
    event.preventDefault();
    audio.Start();
    if (soundWaitsForKey) {
      soundWaitsForKey = false;
      ShowStatus('', false);
    }
    if (outcome.breaks) {
      run.PressBreak();
    } else if (outcome.character !== undefined) {
      run.Type(outcome.character);
    }
  });
  canvas.addEventListener('pointerdown', () => {
    canvas.focus();
    audio.Start();
  });
  window.addEventListener('resize', FitCanvas);
  // Before the first frame, and without holding up the program's start:
  // reading the window's size lays the page out.
  requestAnimationFrame(FitCanvas);

  // The page's scripting interface (web/README.md).
  window.hairylark = {
    cells: () => current.Cells(),
    cursor: () => ({ ...current.cursorState }),
    get ended() {
      return current.end;
    },
    sounds: () => audio.sounds.map((sound) => ({ ...sound })),
  };

  StartRun();
}());
