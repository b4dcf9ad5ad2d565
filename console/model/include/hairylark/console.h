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
  [[noreturn]] void End(EndReason reason);
  [[noreturn]] void FailArgument(std::uint16_t operation);
  void CheckTermination();
  void Flush();
  void WriteSystemText(std::string_view text);
  void ClosingPrompt();
  // Waits until the monotonic deadline, honouring breaks and termination.
  void WaitUntil(std::int64_t monotonic_ns, bool honour_break);
  // One key, or kEndOfInput; keeps the display serviced while it waits.
  // Where a break is a key, a break request ends the wait as a key does.
  KeyPoll NextKey(bool break_is_a_key = false);

  Screen screen_;
  ConsoleDevices devices_;
  std::string module_name_;
  std::optional<int> line_number_;
};

// Runs a program's body on the console to its end and says how it ended;
// a body that returns ends as EndProgram does.
ProgramEnd RunToEnd(Console& console, const std::function<void(Console&)>& body);

}  // namespace hairylark
