// The run of the program: the settings in the page's address, one run
// after another of the program's module (a fresh instance each, started at
// once and again when asked to run it again), what the module calls while
// it runs, and the line under the canvas that says how it goes.
//
// The program is C++ built to WebAssembly (console/web). Its module calls
// the methods of a Run (attach, draw, takeKey, waitForInput, sound, ...)
// while it runs; its waits yield to the browser, which meanwhile hands the
// page its events.

// The settings in the page's address, and the value of the console's
// setting each gives (console/model/include/hairylark/settings.h).
const kSettings = {
  pace: { variable: 'HAIRYLARK_PACE', values: { pc: 'pc', off: 'off' } },
  blink: { variable: 'HAIRYLARK_BLINK', values: { on: 'emulate', off: 'off' } },
  audio: { variable: 'HAIRYLARK_AUDIO', values: { on: 'auto', off: 'off' } },
  scale: { variable: 'HAIRYLARK_SCALE', values: { sharp: 'sharp', whole: 'whole' } },
};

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

// One run of the program: what its module calls, and its keys.
class Run {
  constructor(program) {
    this.program = program;
    this.audio = program.audio;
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
    this.program.ShowStatus(text, true);
  }

  // The module's side (console/web/private/page_bridge.h).
  attach(heap, pointer, width, height, glyphs) {
    this.glyphs = Array.from(glyphs, (code) => String.fromCodePoint(code));
    // Opaque: the page is never see-through, and the browser need not
    // blend it.
    this.context = this.program.canvas.getContext('2d', { alpha: false });
    this.image = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, width * height * 4),
                               width, height);
    if (!this.program.view.fit) {
      this.program.view.RefitToRoom();  // a page behind others has no frame to fit it in yet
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
      this.program.view.Draw(this.image, span[0], y, span[1] - span[0], height);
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
    const rows = ScreenRows(this.cells, this.glyphs);
    if (rows !== this.text) {
      this.text = rows;
      this.program.text.Show(rows);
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
    this.Finish(`${this.program.name} has ended.`);
    this.resolveEnd(kind);
  }
  failed(what) {
    this.Finish(`${this.program.name} could not run: ${what}`);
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


// The program on the page and its current run. name is its title, factory
// its module's, files the names of the files it finds beside it; canvas
// is the picture, view shows it (view.js), text keeps its rows (text.js),
// status is the line under the canvas. soundWaitsForKey: whether the line
// says startTheSound until the first key or tap.
class Program {
  constructor({ name, factory, files, settings, audio, canvas, view, text, status,
                soundWaitsForKey, startTheSound }) {
    this.name = name;
    this.factory = factory;
    this.fileNames = files;
    this.settings = settings;
    this.audio = audio;
    this.canvas = canvas;
    this.view = view;
    this.text = text;
    this.status = status;
    this.soundWaitsForKey = soundWaitsForKey;
    this.startTheSound = startTheSound;
    this.current = null;
    // The files the program finds beside it (FLIPSIE's board), fetched from
    // beside the page once; a file that is not there is not in its file
    // system either, and the program meets that as it would on the PC.
    this.files = Promise.all(files.map(async (fileName) => {
      try {
        const response = await fetch(fileName);
        return response.ok ? [fileName, new Uint8Array(await response.arrayBuffer())] : null;
      } catch (error) {
        return null;
      }
    }));
  }

  ShowStatus(text, offerRerun) {
    this.status.textContent =
      [text, ...this.settings.problems.map((problem) => `${problem}.`)].join(' ');
    if (offerRerun) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Run it again';
      button.addEventListener('click', () => {
        this.audio.Start();
        this.Start();
      });
      this.status.append(button);
    }
  }

  async Start() {
    if (this.current) {
      this.current.LetGo();
    }
    const run = new Run(this);
    this.current = run;
    this.audio.sounds = [];
    const found =
      this.fileNames.length > 0 ? (await this.files).filter((file) => file !== null) : [];
    // The module compiles meanwhile (the page preloads it).
    this.factory({
      page: run,
      preRun: [(module) => {
        Object.assign(module.ENV, this.settings.environment);
        for (const [fileName, bytes] of found) {
          module.FS.writeFile(fileName, bytes);
        }
      }],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    }).catch((error) => run.failed(String(error)));
    this.ShowStatus(this.soundWaitsForKey ? this.startTheSound : '', false);
  }

  // The current run while it goes on, else null.
  Running() {
    const run = this.current;
    return run && !run.over ? run : null;
  }

  // A key, a tap or a key of the strip: the first starts the sound.
  Gesture() {
    this.audio.Start();
    if (this.soundWaitsForKey) {
      this.soundWaitsForKey = false;
      this.ShowStatus('', false);
    }
    return this.Running();
  }
}
