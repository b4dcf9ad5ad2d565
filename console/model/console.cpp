/*
 * Carries out a program's console operations on a model of the screen and on the devices it was
 * given. An operation typically checks for a termination signal, changes screen_ and calls Flush,
 * which passes the changes to the display. Waits are loops of short sleeps, so that breaks,
 * signals and the display get their turn. The program ends by a thrown ProgramEnd, from whatever
 * depth, and RunToEnd catches it; code in between must let it through. A refused argument takes
 * the same way out, by way of the error report and the closing prompt.
 */
#include "hairylark/console.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hairylark {

namespace {

// Offsets of the console's own operations in the error report's address.
enum Operation : std::uint16_t {
  // These numbers reach the user: the report of a refused Locate ends in :0004, that of a refused
  // Sound in :000A.
  kOpSetTextWindow = 0x0001,
  kOpSetColour = 0x0002,
  kOpLocate = 0x0004,
  kOpReadKeys = 0x0006,
  kOpPauseSeconds = 0x0007,
  kOpPlayTune = 0x0008,
  kOpInputLine = 0x0009,
  kOpSound = 0x000A,
};

// The longest single wait for a key, and so about the longest a break or a signal goes unnoticed
// there.
constexpr std::int64_t kKeyPollNs = 50 * kNanosPerMilli;
constexpr std::int64_t kHundredthNs = 10 * kNanosPerMilli;
constexpr std::int64_t kPromptPauseNs = 500 * kNanosPerMilli;
constexpr double kSecondsPerDay = 86'400.0;
constexpr int kModuleNameWidth = 8;
constexpr int kMaxKeysPerRead = 255;
constexpr int kMaxLineLength = 255;

// Marks a key that has no character and is known by its scan code.
constexpr std::uint8_t kNoCharacter = 0x00;
constexpr std::uint8_t kBackspaceKey = 0x08;
constexpr std::uint8_t kLineFeedKey = 0x0A;
constexpr std::uint8_t kEnterKey = 0x0D;
constexpr std::uint8_t kEscKey = 0x1B;

// The random sequence: SplitMix64's steps (Steele, Lea and Flood, 2014),
// whose output's top 24 bits make a float in [0, 1) exactly.
std::uint64_t NextRandom(std::uint64_t& state) {
  // The odd step takes the state through all 64-bit values before one returns; the mixing below
  // shapes the output and never feeds back into the state.
  state += 0x9E3779B97F4A7C15ULL;
  std::uint64_t mixed = state;
  mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
  mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
  return mixed ^ (mixed >> 31);
}

std::string FormatAddress(CodeAddress where) {
  // Four digits, a colon, four digits and the closing zero make 10.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(where.segment),
                static_cast<unsigned>(where.offset));
  return text;
}

}  // namespace

Console::Console(std::string_view module_name, ConsoleDevices devices)
    : devices_(devices), module_name_(module_name) {
  // Short names are filled with blanks, so "LARK" gets four of them; longer names are kept whole.
  if (module_name_.size() < kModuleNameWidth) {
    module_name_.resize(kModuleNameWidth, ' ');
  }
}

void Console::SetTextWindow(int top, int bottom) {
  CheckTermination();
  if (!screen_.SetTextWindow(top, bottom)) {
    // FailArgument ends in a throw, so a refused change never gets as far as Flush. The other
    // operations rely on this too.
    FailArgument(kOpSetTextWindow);
  }
  Flush();
}

void Console::SetColour(std::optional<int> foreground, std::optional<int> background,
                        std::optional<int> border) {
  CheckTermination();
  if (!screen_.SetColour(foreground, background, border)) {
    FailArgument(kOpSetColour);
  }
  Flush();
}

void Console::ClearScreen() {
  CheckTermination();
  screen_.ClearScreen();
  Flush();
}

void Console::Locate(int row, int column, std::optional<int> cursor_visible) {
  CheckTermination();
  if (!screen_.Locate(row, column, cursor_visible)) {
    FailArgument(kOpLocate);
  }
  Flush();
}

void Console::PrintLine(std::string_view text) {
  CheckTermination();
  if (OutputIsConsole()) {
    screen_.PrintLine(text);
    Flush();
  } else {
    // Redirected text goes to the output alone and leaves the screen model as it was.
    devices_.redirected_output->Write(text);
    devices_.redirected_output->Write("\r\n");
  }
}

void Console::PrintText(std::string_view text) {
  CheckTermination();
  if (OutputIsConsole()) {
    screen_.PrintText(text);
    Flush();
  } else {
    devices_.redirected_output->Write(text);
  }
}

std::string Console::ReadKeyIfAny() {
  // Checks for a break as well, so a program that polls for keys in a loop can still be stopped.
  CheckBreak();
  devices_.display.Idle(screen_);
  const KeyPoll poll = devices_.keys.WaitForKey(0);
  if (poll.kind == KeyPoll::Kind::kEndOfInput) {
    End(EndReason::kEndOfInput);
  }
  if (poll.kind == KeyPoll::Kind::kNone) {
    return "";
  }
  // The key just taken stands between an earlier CR and a later LF, so that LF is no longer part
  // of the pair.
  line_feed_may_follow_ = false;
  return KeyText(poll);
}

std::string Console::ReadKey() {
  CheckTermination();
  const KeyPoll poll = NextKey();
  if (poll.kind == KeyPoll::Kind::kEndOfInput) {
    End(EndReason::kEndOfInput);
  }
  return KeyText(poll);
}

std::string Console::KeyText(const KeyPoll& poll) {
  // An ordinary key gives one character; one without a character gives two, 0x00 and the scan
  // code.
  if (poll.key != kNoCharacter) {
    return std::string(1, static_cast<char>(poll.key));
  }
  std::uint8_t scan_code = poll.scan_code;
  if (!InputIsConsole()) {
    // In redirected input the scan code is the next byte: 00 48 becomes one key of two characters.
    // If the input ends after the 00, the scan code is 0x00.
    const KeyPoll next = NextKey();
    scan_code = next.kind == KeyPoll::Kind::kKey ? next.key : kNoCharacter;
  }
  return std::string{static_cast<char>(kNoCharacter), static_cast<char>(scan_code)};
}

std::string Console::InputLine(int max_length) {
  CheckTermination();
  if (max_length < 1 || max_length > kMaxLineLength) {
    FailArgument(kOpInputLine);
  }
  const bool echoes = OutputIsConsole();
  const bool cursor_was_visible = screen_.Cursor().visible;
  // With redirected output nothing is echoed, but the line is edited all the same.
  const auto show = [this, echoes](auto&& change) {
    if (echoes) {
      change();
      Flush();
    }
  };
  show([this] { screen_.SetCursorVisible(true); });
  const bool redirected = !InputIsConsole();
  // Must be read before the first NextKey, which clears the flag with the key it returns.
  const bool line_feed_may_come = line_feed_may_follow_;
  std::string line;
  for (bool first = true;; first = false) {
    const KeyPoll poll = NextKey(BreakInWait::kAtOnce);
    if (poll.kind == KeyPoll::Kind::kEndOfInput) {
      // A last line without an Enter still counts; only an end of input with nothing typed ends
      // the program.
      if (line.empty()) {
        End(EndReason::kEndOfInput);
      }
      break;
    }
    const std::uint8_t key = poll.key;
    if (first && line_feed_may_come && key == kLineFeedKey) {
      continue;  // the rest of the line before's CR LF
    }
    if (key == kEnterKey || (redirected && key == kLineFeedKey)) {
      // Redirected "AB" CR LF "CD" CR LF gives "AB" at the CR, and the next call drops the LF and
      // gives "CD".
      line_feed_may_follow_ = redirected && key == kEnterKey;
      break;
    }
    if (key == kNoCharacter) {
      static_cast<void>(KeyText(poll));  // a redirected one's scan code goes with it
    } else if (key == kBackspaceKey || key == kEscKey) {
      // Backspace goes through once, Esc until the line is empty; on an empty line neither does
      // anything.
      do {
        if (!line.empty()) {
          line.pop_back();
          show([this] { screen_.Backspace(); });
        }
      } while (key == kEscKey && !line.empty());
    } else if (key >= 0x20 && static_cast<int>(line.size()) < max_length) {
      // Keys beyond max_length are dropped and the line still waits for Enter: with a limit of 3,
      // "ABCD" gives "ABC". Other control keys are dropped as well.
      line.push_back(static_cast<char>(key));
      show([this, key] { screen_.PrintText(std::string(1, static_cast<char>(key))); });
    }
  }
  show([this, cursor_was_visible] { screen_.SetCursorVisible(cursor_was_visible); });
  return line;
}

void Console::Sound(int frequency_hz, float seconds) {
  CheckTermination();
  const bool in_range = devices_.tune.Sound(
      frequency_hz, static_cast<double>(seconds),
      [this](std::int64_t monotonic_ns) { WaitUntil(monotonic_ns, /*honour_break=*/true); });
  if (!in_range) {
    FailArgument(kOpSound);
  }
}

float Console::Random() {
  constexpr float kTwoToThe24 = 16'777'216.0F;
  // The shift leaves 24 of the 64 bits, so the largest result is 16777215/16777216, just below 1.
  return static_cast<float>(NextRandom(random_state_) >> 40) / kTwoToThe24;
}

void Console::Randomize(std::uint32_t seed) {
  // The seed is the whole state: the same seed brings the same numbers again.
  random_state_ = seed;
}

void Console::SetErrorMessage(ErrorCode code, std::string_view message) {
  error_messages_[static_cast<int>(code)] = std::string(message);
}

std::string Console::ReadKeys(int count) {
  CheckTermination();
  if (count < 1 || count > kMaxKeysPerRead) {
    FailArgument(kOpReadKeys);
  }
  std::string keys;
  while (static_cast<int>(keys.size()) < count) {
    const KeyPoll poll = NextKey();
    if (poll.kind == KeyPoll::Kind::kEndOfInput) {
      End(EndReason::kEndOfInput);
    }
    // Unlike ReadKey, this takes one byte a key: at the console a key without a character adds
    // 0x00 and its scan code is lost, while in redirected input that code is read as the next key.
    keys.push_back(static_cast<char>(poll.key));
  }
  return keys;
}

float Console::ClockSeconds() {
  // Cuts off below a hundredth: 01:02:03.456 is 372345 hundredths and reads 3723.45. Late in the
  // day floats lie 1/128 apart, still close enough to tell hundredths from each other.
  const std::int64_t hundredths = devices_.clock.TimeOfDayNs() / kHundredthNs;
  const auto whole_seconds = static_cast<float>(hundredths / 100);
  return whole_seconds + static_cast<float>(hundredths % 100) / 100.0F;
}

void Console::PauseSeconds(float seconds) {
  CheckTermination();
  // With a NaN or an endless pause the target would never be reached and the loop would not end.
  if (!std::isfinite(seconds)) {
    FailArgument(kOpPauseSeconds);
  }
  const float start = ClockSeconds();
  const double target = static_cast<double>(start) + static_cast<double>(seconds);
  for (;;) {
    // Comes before the test of the target, so even a pause of 0 notices a break.
    CheckBreak();
    devices_.display.Idle(screen_);
    double reading = ClockSeconds();
    // The time of day starts again from 0 at midnight; a pause that spans
    // midnight counts on from the day before, so it lasts as long as any.
    if (reading < start) {
      // A pause of 1 from 86399.5 aims at 86400.5; half a second after midnight the reading of 0.5
      // becomes just that.
      reading += kSecondsPerDay;
    }
    if (target <= reading) {
      return;
    }
    // The reading moves on a hundredth at a time, so it cannot reach the
    // target before the hundredths it falls short by have passed: sleep to
    // the first hundredth at which it may, or until the display wants to be
    // looked after. (A reading is off by less than half a hundredth, so
    // none of the hundredths slept past could have reached the target.)
    const auto short_hundredths = static_cast<std::int64_t>((target - reading) * 100.0);
    const std::int64_t into_hundredth = devices_.clock.TimeOfDayNs() % kHundredthNs;
    const std::int64_t now = devices_.clock.MonotonicNs();
    // Short by 25 hundredths and 4 ms into the present one, it sleeps 24 * 10 + 6 = 246 ms.
    const std::int64_t reachable_ns = now +
                                      std::max<std::int64_t>(short_hundredths - 1, 0) * kHundredthNs +
                                      (kHundredthNs - into_hundredth);
    devices_.clock.SleepUntil(std::min(reachable_ns, devices_.display.NextIdleNs(now)));
  }
}

void Console::CheckBreak() {
  CheckTermination();
  if (!devices_.interrupts.TakeBreakRequest()) {
    return;
  }
  // Keys typed before the break must not answer the closing prompt. From here on the function does
  // not return: End throws.
  devices_.keys.DiscardTypeAhead();
  WriteSystemText("*Break*");
  StopTune();
  ClosingPrompt();
  End(EndReason::kBreak);
}

void Console::PlayTune(std::string_view mml) {
  CheckTermination();
  const bool well_formed = devices_.tune.Play(
      mml, [this](std::int64_t monotonic_ns) { WaitUntil(monotonic_ns, /*honour_break=*/true); });
  if (!well_formed) {
    FailArgument(kOpPlayTune);
  }
}

void Console::StopTune() { devices_.tune.Stop(); }

void Console::ReportFatalError(ErrorCode code, CodeAddress where) {
  const auto own = error_messages_.find(static_cast<int>(code));
  // A message set by SetErrorMessage takes the place of the built-in one for its code.
  std::string line(own != error_messages_.end() ? std::string_view(own->second)
                                                : ErrorMessage(code));
  line += " in line ";
  if (line_number_) {
    line += std::to_string(*line_number_) + " of ";
  } else {
    line += "No line number in ";
  }
  line += "module " + module_name_ + " at address " + FormatAddress(where);
  WriteSystemText("\r\n" + line + "\r\n");
  StopTune();
  ClosingPrompt();
  End(EndReason::kFatalError, code);
}

void Console::EndProgram() { End(EndReason::kNormal); }

void Console::StoreScreenBytes(int address, std::string_view bytes) {
  for (const char byte : bytes) {
    // Bytes off the screen are skipped but still counted: "AB" at address -1 stores only the B, at
    // 0.
    if (address >= 0 && address < kScreenBytes) {
      screen_.SetByte(address, static_cast<std::uint8_t>(byte));
    }
    ++address;
  }
  Flush();
}

void Console::End(EndReason reason, ErrorCode error_code) {
  StopTune();
  screen_.SetCursorVisible(true);
  // The last changes must be shown before the throw, as nothing after it draws them.
  Flush();
  throw ProgramEnd{reason, 0, error_code};
}

void Console::FailArgument(std::uint16_t operation) {
  ReportFatalError(ErrorCode::kIllegalFunctionCall, CodeAddress{kConsoleSegment, operation});
}

void Console::CheckTermination() {
  const int signal_number = devices_.interrupts.TerminationSignal();
  if (signal_number != 0) {
    // A signal ends the program without a message, a prompt or a last Flush, so it cannot be held
    // up by waiting for a key.
    StopTune();
    throw ProgramEnd{EndReason::kSignal, signal_number};
  }
}

void Console::Flush() {
  // The changes are taken even when the output is redirected, and are then dropped.
  const ScreenChanges changes = screen_.TakeChanges();
  if (changes.Any() && OutputIsConsole()) {
    devices_.display.Show(screen_, changes);
  }
}

void Console::WriteSystemText(std::string_view text) {
  if (OutputIsConsole()) {
    screen_.WritePlain(text);
    Flush();
  } else {
    devices_.redirected_output->Write(text);
  }
}

void Console::ClosingPrompt() {
  // Asks only when someone can both see the prompt and answer it.
  if (!OutputIsConsole() || !InputIsConsole()) {
    return;
  }
  WriteSystemText("\r\nHit any key to return to system");
  // Honouring a break here would lead through CheckBreak back into this prompt.
  WaitUntil(devices_.clock.MonotonicNs() + kPromptPauseNs, /*honour_break=*/false);
  // Ctrl-C is the key a user presses here first: the break counts as the
  // key. One made during the pause is thrown away with the keys.
  devices_.keys.DiscardTypeAhead();
  static_cast<void>(devices_.interrupts.TakeBreakRequest());
  static_cast<void>(NextKey(BreakInWait::kIsTheKey));
  WriteSystemText("\r\n");
}

void Console::WaitUntil(std::int64_t monotonic_ns, bool honour_break) {
  for (;;) {
    if (honour_break) {
      // The checks come before the look at the time, so a wait already over still notices a break
      // and lets the display idle once.
      CheckBreak();
    } else {
      CheckTermination();
    }
    devices_.display.Idle(screen_);
    const std::int64_t now = devices_.clock.MonotonicNs();
    if (now >= monotonic_ns) {
      return;
    }
    devices_.clock.SleepUntil(std::min(monotonic_ns, devices_.display.NextIdleNs(now)));
  }
}

ProgramEnd RunToEnd(Console& console, const std::function<void(Console&)>& body) {
  try {
    body(console);
    // Always throws, so a body that simply returns ends as kNormal and the function needs no
    // return after the try. Exceptions of other types pass on to the caller.
    console.EndProgram();
  } catch (const ProgramEnd& end) {
    return end;
  }
}

KeyPoll Console::NextKey(BreakInWait on_break) {
  // Called once for each wait, while Idle runs on every round.
  devices_.display.AwaitKey(screen_);
  for (;;) {
    if (on_break == BreakInWait::kAtOnce) {
      CheckBreak();
    } else {
      CheckTermination();
    }
    // The break comes back as a key without a character, which is enough for a caller that only
    // needs some key.
    if (on_break == BreakInWait::kIsTheKey && devices_.interrupts.TakeBreakRequest()) {
      return KeyPoll{KeyPoll::Kind::kKey, 0x00};
    }
    devices_.display.Idle(screen_);
    const KeyPoll poll = devices_.keys.WaitForKey(kKeyPollNs);
    if (poll.kind != KeyPoll::Kind::kNone) {
      line_feed_may_follow_ = false;
      return poll;
    }
  }
}

}  // namespace hairylark
