// The keys and touch: the browser's keys as the PC's (characters, control
// codes, scan codes), the break key, what the device's own keyboard types,
// taps on the page and on the board's squares, and the strip of keys
// under the page on a touch screen. Each goes to the program's current
// run (run.js), and the first of them starts the sound.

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
  '\u238B': { key: kControlKeys.Escape, name: 'Esc' },
  '\u23CE': { key: kControlKeys.Enter, name: 'Enter' },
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

// The keyboard, the device's keyboard and taps on the page (elements:
// the picture's canvas, the view's and the device keyboard's input), for
// the program's current run; view finds a tap's cell, squares (ReadSquares)
// the board's keys.
function TakeKeys(program, audio, view, elements, squares) {
  const { canvas, typing } = elements;
  window.addEventListener('keydown', (event) => {
    if (!program.Running()) {
      return;
    }
    const outcome = ClassifyKey(event);
    if (outcome === null) {
      return;
    }
    event.preventDefault();
    const run = program.Gesture();
    if (outcome.breaks) {
      run.PressBreak();
    } else if (outcome.character !== undefined) {
      run.Type(outcome.character);
    }
  });

  // What the device's own keyboard typed (the strip's keyboard key opens
  // it) that came as text rather than as keys.
  typing.addEventListener('input', () => {
    const run = program.Gesture();
    for (const character of Array.from(typing.value)) {
      if (run) {
        run.Type(character.codePointAt(0));
      }
    }
    typing.value = '';
  });

  // A tap on the page: on a square of the board, the keys that place a
  // piece there; elsewhere, a key.
  const tap = (event) => {
    const run = program.Gesture();
    if (!run) {
      return;
    }
    const cell = view.CellAt(event.clientX, event.clientY);
    const column = cell && squares ? SquareKey(squares.columns, cell.column) : null;
    const row = cell && squares ? SquareKey(squares.rows, cell.row) : null;
    if (column !== null && row !== null) {
      run.Type(column.codePointAt(0));
      run.Type(row.codePointAt(0));
    } else {
      run.Type(0x20);
    }
  };
  for (const element of [canvas, elements.view]) {
    element.addEventListener('pointerdown', (event) => {
      element.focus();
      audio.Start();
      if (event.pointerType === 'touch' || event.pointerType === 'pen') {
        event.preventDefault();
        tap(event);
      }
    });
  }
}

// The strip under the page on a touch screen: the program's own keys
// (stripKeys: characters and the signs of kStripSigns), the break key, and
// a key that opens the device's keyboard (typing).
function ShowStrip(program, strip, typing, stripKeys) {
  const stripKey = (label, name, press) => {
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
  };
  for (const key of stripKeys) {
    const sign = kStripSigns[key];
    stripKey(key, sign ? sign.name : '', () => {
      const run = program.Gesture();
      if (run) {
        run.Type(sign ? sign.key : key.codePointAt(0));
      }
    });
  }
  stripKey('Break', 'Break (Ctrl+Break)', () => {
    const run = program.Gesture();
    if (run) {
      run.PressBreak();
    }
  });
  stripKey('\u2328', 'Keyboard', () => {
    program.Gesture();
    typing.focus();
  });
  strip.hidden = false;
}
