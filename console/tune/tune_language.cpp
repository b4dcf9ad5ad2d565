#include "hairylark/tune_language.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "hairylark/tune_queue.h"

namespace hairylark {

namespace {

// C, C#, D, D#, E, F, F#, G, G#, A, A#, B of octave 6; lower octaves halve.
constexpr std::array<int, 12> kOctave6FrequencyHz = {4186, 4435, 4699, 4978, 5274, 5588,
                                                     5920, 6272, 6645, 7040, 7459, 7902};
// Semitones above C of the note letters A to G.
constexpr std::array<int, 7> kSemitoneOfLetter = {9, 11, 0, 2, 4, 5, 7};

constexpr int kTopOctave = 6;
constexpr int kNotesPerOctave = 12;
constexpr int kHighestNote = (kTopOctave + 1) * kNotesPerOctave;  // N 84, B of octave 6
constexpr int kMaxDurationTicks = 65535;
constexpr std::int64_t kUnitsPerMinuteOfWholeNotes = 96000;
// Beyond this many dots every sound is longer than a TuneSound can hold.
constexpr int kMaxDots = 24;
// Numbers stop growing here: every command's range ends far below it.
constexpr int kNumberCeiling = 100000;

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The string, read with blanks and tabs skipped wherever they stand.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool AtEnd() {
    SkipBlanks();
    return offset_ == text_.size();
  }
  std::size_t Offset() {
    SkipBlanks();
    return offset_;
  }
  // The next character, upper-cased, or '\0' at the end; not taken.
  char Peek() { return AtEnd() ? '\0' : Upper(text_[offset_]); }
  char Take() {
    const char c = Peek();
    if (c != '\0') {
      ++offset_;
    }
    return c;
  }
  bool TakeIf(char wanted) {
    if (Peek() != wanted) {
      return false;
    }
    ++offset_;
    return true;
  }
  // Digits, with blanks between them skipped; nullopt when none follow.
  std::optional<int> Number() {
    if (!IsDigit(Peek())) {
      return std::nullopt;
    }
    int value = 0;
    while (IsDigit(Peek())) {
      value = std::min(value * 10 + (Take() - '0'), kNumberCeiling);
    }
    return value;
  }
  int Dots() {
    int dots = 0;
    while (TakeIf('.')) {
      ++dots;
    }
    return dots;
  }

 private:
  void SkipBlanks() {
    while (offset_ < text_.size() && IsBlank(text_[offset_])) {
      ++offset_;
    }
  }

  std::string_view text_;
  std::size_t offset_ = 0;
};

// A part of p units lasts p + floor(p/2) ticks.
std::int64_t Ticks(std::int64_t units) {
  return units + units / 2;
}

class Interpreter {
 public:
  Interpreter(std::string_view mml, TuneSettings& settings, std::vector<TuneSound>& sounds)
      : reader_(mml), settings_(settings), sounds_(sounds) {}

  // Runs one command; false when it is malformed.
  bool Step();
  std::size_t Offset() { return reader_.Offset(); }
  bool AtEnd() { return reader_.AtEnd(); }

 private:
  using Handler = bool (Interpreter::*)(char letter);
  struct Command {
    char letter;
    Handler handler;
  };
  static const std::array<Command, 15> kCommands;

  bool SetOctave(char letter);
  bool SetTempo(char letter);
  bool SetLength(char letter);
  bool SetMode(char letter);
  bool OctaveUp(char letter);
  bool OctaveDown(char letter);
  bool PlayLetterNote(char letter);
  bool PlayNumberedNote(char letter);
  bool Pause(char letter);

  // Takes a number from lowest to highest into `value`.
  bool NumberIn(int lowest, int highest, int& value);
  // Units of a part of the given length and dots, nullopt if too long.
  std::optional<std::int64_t> Units(int length, int dots) const;
  bool PlayNote(int note_number, int length);
  void Append(TuneSoundKind kind, int frequency_hz, std::int64_t units);

  Reader reader_;
  TuneSettings& settings_;
  std::vector<TuneSound>& sounds_;
};

const std::array<Interpreter::Command, 15> Interpreter::kCommands = {{
    {'O', &Interpreter::SetOctave},
    {'T', &Interpreter::SetTempo},
    {'L', &Interpreter::SetLength},
    {'M', &Interpreter::SetMode},
    {'>', &Interpreter::OctaveUp},
    {'<', &Interpreter::OctaveDown},
    {'A', &Interpreter::PlayLetterNote},
    {'B', &Interpreter::PlayLetterNote},
    {'C', &Interpreter::PlayLetterNote},
    {'D', &Interpreter::PlayLetterNote},
    {'E', &Interpreter::PlayLetterNote},
    {'F', &Interpreter::PlayLetterNote},
    {'G', &Interpreter::PlayLetterNote},
    {'N', &Interpreter::PlayNumberedNote},
    {'P', &Interpreter::Pause},
}};

bool Interpreter::Step() {
  const char letter = reader_.Take();
  for (const Command& command : kCommands) {
    if (command.letter == letter) {
      return (this->*command.handler)(letter);
    }
  }
  return false;  // begins no command, X (variables) included
}

bool Interpreter::SetOctave(char /*letter*/) {
  return NumberIn(0, kTopOctave, settings_.octave);
}
bool Interpreter::SetTempo(char /*letter*/) {
  return NumberIn(32, 255, settings_.tempo);
}
bool Interpreter::SetLength(char /*letter*/) {
  return NumberIn(1, 64, settings_.length);
}

bool Interpreter::SetMode(char /*letter*/) {
  switch (reader_.Take()) {
    case 'B':
      settings_.mode = TuneMode::kBackground;
      return true;
    case 'F':
      settings_.mode = TuneMode::kForeground;
      return true;
    case 'S':
      settings_.articulation = Articulation::kStaccato;
      return true;
    case 'N':
      settings_.articulation = Articulation::kNormal;
      return true;
    case 'L':
      settings_.articulation = Articulation::kLegato;
      return true;
    default:
      return false;
  }
}

bool Interpreter::OctaveUp(char /*letter*/) {
  settings_.octave = std::min(settings_.octave + 1, kTopOctave);
  return true;
}

bool Interpreter::OctaveDown(char /*letter*/) {
  settings_.octave = std::max(settings_.octave - 1, 0);
  return true;
}

bool Interpreter::PlayLetterNote(char letter) {
  int semitone = kSemitoneOfLetter[static_cast<std::size_t>(letter - 'A')];
  if (reader_.TakeIf('#') || reader_.TakeIf('+')) {
    ++semitone;
  } else if (reader_.TakeIf('-')) {
    --semitone;
  }
  int length = 0;
  if (IsDigit(reader_.Peek()) && !NumberIn(0, 64, length)) {
    return false;
  }
  // A sharp or flat may cross into the next or the previous octave, but not
  // beyond the lowest or the highest note.
  const int note_number = settings_.octave * kNotesPerOctave + semitone + 1;
  if (note_number < 1 || note_number > kHighestNote) {
    return false;
  }
  return PlayNote(note_number, length == 0 ? settings_.length : length);
}

bool Interpreter::PlayNumberedNote(char /*letter*/) {
  int note_number = 0;
  return NumberIn(0, kHighestNote, note_number) && PlayNote(note_number, settings_.length);
}

bool Interpreter::Pause(char /*letter*/) {
  int length = 0;
  if (!NumberIn(1, 64, length)) {
    return false;
  }
  const std::optional<std::int64_t> units = Units(length, reader_.Dots());
  if (!units) {
    return false;
  }
  Append(TuneSoundKind::kGap, 0, *units);
  return true;
}

bool Interpreter::NumberIn(int lowest, int highest, int& value) {
  const std::optional<int> number = reader_.Number();
  if (!number || *number < lowest || *number > highest) {
    return false;
  }
  value = *number;
  return true;
}

std::optional<std::int64_t> Interpreter::Units(int length, int dots) const {
  if (dots > kMaxDots) {
    return std::nullopt;
  }
  // Each dot makes the part half as long again.
  std::int64_t numerator = kUnitsPerMinuteOfWholeNotes;
  std::int64_t denominator = static_cast<std::int64_t>(settings_.tempo) * length;
  for (int dot = 0; dot < dots; ++dot) {
    numerator *= 3;
    denominator *= 2;
  }
  const std::int64_t units = numerator / denominator;
  if (Ticks(units) > kMaxDurationTicks) {
    return std::nullopt;
  }
  return units;
}

bool Interpreter::PlayNote(int note_number, int length) {
  const std::optional<std::int64_t> units = Units(length, reader_.Dots());
  if (!units) {
    return false;
  }
  const std::int64_t u = *units;
  if (note_number == 0) {
    Append(TuneSoundKind::kGap, 0, u);
    return true;
  }
  const int frequency_hz = NoteFrequencyHz(note_number);
  switch (settings_.articulation) {
    case Articulation::kStaccato:
      Append(TuneSoundKind::kTone, frequency_hz, std::max<std::int64_t>(3 * u / 4, 1));
      Append(TuneSoundKind::kGap, 0, u / 4);
      break;
    case Articulation::kNormal:
      Append(TuneSoundKind::kTone, frequency_hz, std::max<std::int64_t>(7 * u / 8, 1));
      Append(TuneSoundKind::kGap, 0, u / 8);
      break;
    case Articulation::kLegato:
      Append(TuneSoundKind::kTone, frequency_hz, u);
      break;
  }
  return true;
}

void Interpreter::Append(TuneSoundKind kind, int frequency_hz, std::int64_t units) {
  if (units > 0) {  // a gap of 0 units is not queued
    sounds_.push_back(TuneSound{kind, frequency_hz, static_cast<int>(Ticks(units))});
  }
}

}  // namespace

int NoteFrequencyHz(int note_number) {
  const int octave = (note_number - 1) / kNotesPerOctave;
  const int semitone = (note_number - 1) % kNotesPerOctave;
  const int divisor = 1 << (kTopOctave - octave);
  // To the nearest whole Hz, halves going up.
  return (2 * kOctave6FrequencyHz[static_cast<std::size_t>(semitone)] + divisor) / (2 * divisor);
}

std::optional<TuneSound> ToneOfLength(int frequency_hz, double seconds) {
  if (frequency_hz < kLowestToneHz || frequency_hz > kHighestToneHz || !std::isfinite(seconds) ||
      seconds < 0.0) {
    return std::nullopt;
  }
  const double ticks = std::round(seconds * static_cast<double>(kTickDenominator) /
                                  static_cast<double>(kTickNumerator));
  if (ticks > kMaxDurationTicks) {
    return std::nullopt;
  }
  return TuneSound{TuneSoundKind::kTone, frequency_hz, static_cast<int>(ticks)};
}

TuneScore InterpretTune(std::string_view mml, TuneSettings& settings) {
  TuneScore score;
  Interpreter interpreter(mml, settings, score.sounds);
  while (!interpreter.AtEnd()) {
    const std::size_t command_offset = interpreter.Offset();
    if (!interpreter.Step()) {
      score.well_formed = false;
      score.error_offset = command_offset;
      break;
    }
  }
  return score;
}

}  // namespace hairylark
