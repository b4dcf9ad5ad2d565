// The page put together around one HairyLark program (hairylar.html,
// flipsie.html, seeds.html): what its script element says of the program,
// the page's elements handed to the view, the audio, the keys, the text
// and the program's runs, window.hairylark, the page's scripting interface
// (web/README.md), and the first run.

const script = document.currentScript;
const kName = script.dataset.name;
const kFactory = window[script.dataset.factory];
const kHasSound = script.dataset.sound === 'yes';
const kFiles = script.dataset.files ? script.dataset.files.split(';') : [];
// The keys of the strip under the page on a touch screen, and the board
// squares a tap places a piece on (ReadSquares).
const kStripKeys = Array.from(script.dataset.strip || '');
const kSquares = ReadSquares(script.dataset.squares || '');

const elements = {
  canvas: document.getElementById('screen'),
  view: document.getElementById('view'),
  bar: document.getElementById('bar'),
  strip: document.getElementById('strip'),
  typing: document.getElementById('typing'),
};

const settings = ReadSettings(window.location.search);
const audio = new PageAudio(settings.environment.HAIRYLARK_AUDIO !== 'off');
const shown = new View(elements, settings.environment.HAIRYLARK_SCALE === 'whole');
const hasTouch = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
const screenText = new ScreenText(document.getElementById('text'));
const program = new Program({
  name: kName,
  factory: kFactory,
  files: kFiles,
  settings,
  audio,
  canvas: elements.canvas,
  view: shown,
  text: screenText,
  status: document.getElementById('status'),
  soundWaitsForKey: kHasSound && audio.enabled,
  startTheSound: hasTouch ? 'Tap the page or press a key to start the sound.'
                          : 'Press a key to start the sound.',
});

TakeKeys(program, audio, shown, elements, kSquares);
if (hasTouch) {
  ShowStrip(program, elements.strip, elements.typing, kStripKeys);
}
screenText.CopyOn(document.getElementById('copy'),
                  () => (program.current ? program.current.text : ''));
shown.Follow(() => (program.current ? program.current.image : null));

window.hairylark = {
  cells: () => program.current.Cells(),
  cursor: () => ({ ...program.current.cursorState }),
  get ended() {
    return program.current.end;
  },
  sounds: () => audio.sounds.map((sound) => ({ ...sound })),
  text: () => (program.current ? program.current.text : ''),
  fit: () => ({ ...shown.fit, sharp: shown.sharp, drawn: shown.drawn }),
  audioClock: () => audio.ClockReading(),
};

program.Start();
