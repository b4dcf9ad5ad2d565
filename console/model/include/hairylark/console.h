#pragma once
// The console of one program: its text screen, keyboard, clock, break key,
// fatal error report, tune and program end. Only the program's own thread
// calls it. Every screen operation takes effect at once.
//
// A program ends by the ProgramEnd exception that EndProgram (and a break, a
// fatal error, the end of input or a termination signal) throws; whoever
// runs the program catches it, so tests can watch every kind of end and the
// real program turns each into exit status 0 (hairylark/program.h).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "hairylark/devices.h"
#include "hairylark/errors.h"
#include "hairylark/screen.h"

namespace hairylark {

enum class EndReason { kNormal, kBreak, kFatalError, kEndOfInput, kSignal };

struct ProgramEnd {
  EndReason reason = EndReason::kNormal;
  int signal_number = 0;  // for kSignal
  ErrorCode error_code{};  // for kFatalError
};

// The devices a console works with; the caller owns them and keeps them
// alive for the console's lifetime.
struct ConsoleDevices {
  Display& display;
  KeySource& keys;
  Clock& clock;
  Interrupts& interrupts;
  TunePlayback& tune;
  // Standard output when it is redirected, nullptr when it is the console.
  OutputStream* redirected_output = nullptr;
  // Whether the keys come from the console (not from a redirected input).
  bool keys_from_console = true;
};

class Console {
 public:
  // module_name: the program's name for the fatal error report, padded with
  // blanks to eight characters ("FLIPSIE" becomes "FLIPSIE ").
  Console(std::string_view module_name, ConsoleDevices devices);

  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void SetTextWindow(int top, int bottom);
  void SetColour(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                 std::optional<int> border = std::nullopt);
  void ClearScreen();
  void Locate(int row, int column, std::optional<int> cursor_visible = std::nullopt);
  void PrintLine(std::string_view text);
  std::string ReadKeys(int count);
  float ClockSeconds();
  void PauseSeconds(float seconds);
  void CheckBreak();
  void PlayTune(std::string_view mml);
  void StopTune();
  [[noreturn]] void ReportFatalError(ErrorCode code, CodeAddress where);
  [[noreturn]] void EndProgram();

  // PRINT text; (with the semicolon): what PrintLine does, without the
  // line end, so the cursor stays after the text, at column 81 after a text
  // that filled column 80. Wrapping, scrolling and control codes are
  // PrintLine's. Redirected, the bytes go out as they are, without CR LF.
  void PrintText(std::string_view text);

  // Keys as the PC's programs read them one at a time (INKEY$, INPUT$(1)):
  // a key with a character gives its one byte, a key without one two
  // bytes, 0x00 and the PC's scan code: 0x48 Up, 0x50 Down, 0x4B Left, 0x4D
  // Right, 0x47 Home, 0x4F End, 0x49 PgUp, 0x51 PgDn, 0x52 Ins, 0x53 Del,
  // 0x3B-0x44 F1-F10, 0x85 F11, 0x86 F12, their Shift, Ctrl and Alt forms
  // and Alt with a letter or digit as the PC gave them (Ctrl-Left 0x73,
  // Alt-X 0x2D), and 0x00 for a key the PC did not have. (ReadKeys gives
  // such a key as its 0x00 alone.) With standard input redirected each
  // byte is a key, and a 0x00 byte is one key with the byte after it.
  //
  // The next key typed, or "" when none waits: it never waits. A break
  // request acts first, as before any step of a program; the end of
  // redirected input ends the program, as at a key wait. A loop that does
  // nothing but poll keeps a core busy, as it kept the PC's: a game loop
  // pauses between polls (PauseSeconds), a key wait is ReadKey.
  std::string ReadKeyIfAny();
  // The same, waiting for the key as ReadKeys does: a break request made
  // meanwhile acts at the next step.
  std::string ReadKey();

  // A line typed at the cursor (LINE INPUT; with the semicolon): each
  // character echoed in the current colours, Backspace erases the last
  // one, Esc all of them, Enter ends. At most max_length (1-255)
  // characters are taken; keys beyond them are ignored, as are other
  // control codes and keys without a character. The cursor shows while it
  // waits, and is as it was afterwards, after the text: the line end, if
  // any, is the program's (PrintLine("")). A break request ends the
  // program at once. Redirected input is read up to its line end (CR, LF
  // or CR LF), with the same editing; the end of the input gives what came
  // before it, and ends the program as at a key wait when nothing did.
  // With output redirected nothing is echoed.
  std::string InputLine(int max_length);

  // SOUND: one tone of frequency_hz (37-32767) lasting the seconds,
  // rounded to the tune's ticks (at most 65535, about 112 s), queued on the
  // tune's timeline behind what already plays, in the tune's mode: in the
  // foreground it returns once it has sounded, in the background
  // (PlayTune("MB"), as on the PC) at once. A length that rounds to no
  // tick queues nothing. A frequency or a length out of range is error 5,
  // as a malformed tune string is.
  void Sound(int frequency_hz, float seconds);

  // RND: the next number of the console's random sequence, 0 <= x < 1.
  // The sequence is the same on every run until the program seeds it;
  // RANDOMIZE: Randomize(seed) starts the sequence of that seed (RANDOMIZE
  // TIMER: Randomize(ClockSeconds() * 100), which on the simulated machine
  // is the same on every run too).
  float Random();
  void Randomize(std::uint32_t seed);

  // A port's own error codes: the message its fatal error reports give for
  // the code, in place of the console's own ("Unprintable error" for a code
  // the console does not know). ReportFatalError(ErrorCode{61}, where) then
  // reports it as the console's own errors are reported.
  void SetErrorMessage(ErrorCode code, std::string_view message);

  // The fatal error report names the last numbered program line passed;
  // programs with numbered lines call this as they pass one.
  void PassLine(int line_number) { line_number_ = line_number; }

  // Raw writes into the cell buffer (addresses 0-3999), as a screen image
  // load does; shown at once.
  void StoreScreenBytes(int address, std::string_view bytes);

  const Screen& screen() const { return screen_; }
  bool OutputIsConsole() const { return devices_.redirected_output == nullptr; }
  bool InputIsConsole() const { return devices_.keys_from_console; }

 private:
  // What a break request does while a key is awaited.
  enum class BreakInWait {
    kAfterTheKey,  // nothing yet: it acts at the next step (ReadKeys)
    kAtOnce,       // it ends the program (InputLine)
    kIsTheKey,     // it is the key awaited (the closing prompt)
  };

  [[noreturn]] void End(EndReason reason, ErrorCode error_code = ErrorCode{});
  [[noreturn]] void FailArgument(std::uint16_t operation);
  void CheckTermination();
  void Flush();
  void WriteSystemText(std::string_view text);
  void ClosingPrompt();
  // Waits until the monotonic deadline, honouring breaks and termination.
  void WaitUntil(std::int64_t monotonic_ns, bool honour_break);
  // One key, or kEndOfInput; keeps the display serviced while it waits.
  KeyPoll NextKey(BreakInWait on_break = BreakInWait::kAfterTheKey);
  // A key as ReadKey gives it; a redirected input's 0x00 takes the next byte.
  std::string KeyText(const KeyPoll& poll);

  Screen screen_;
  ConsoleDevices devices_;
  std::string module_name_;
  std::optional<int> line_number_;
  std::map<int, std::string> error_messages_;
  std::uint64_t random_state_ = 0;
  // A redirected line ended by CR: a LF right after it belongs to it.
  bool line_feed_may_follow_ = false;
};

// Runs a program's body on the console to its end and says how it ended;
// a body that returns ends as EndProgram does.
ProgramEnd RunToEnd(Console& console, const std::function<void(Console&)>& body);

}  // namespace hairylark
