#pragma once
// A program running in a real pseudo-terminal, inside a tmux server of its
// own, read back through tmux's capture-pane. tmux is the terminal emulator
// that interprets what the program writes; the tests only look at what it
// ends up showing.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/sgr.h"

namespace hairylark::testing {

class TmuxSession {
 public:
  struct Options {
    int width = 80;
    int height = 25;
    std::map<std::string, std::string> environment;
    std::string working_directory;
    std::string term = "tmux-256color";
    // LC_ALL for the command; empty unsets LC_ALL and LC_CTYPE, so that
    // LANG (from `environment`, say) decides.
    std::string locale = "C.UTF-8";
  };

  // Whether tmux can be run here; tests skip themselves without it.
  static bool Available();

  // Starts `command` (run by /bin/sh) in a new detached session. When the
  // command ends the pane stays, showing its last screen, and the session
  // knows its exit status and the terminal's modes before and after it.
  explicit TmuxSession(const std::string& command, Options options);
  TmuxSession(const std::string& command) : TmuxSession(command, Options{}) {}
  ~TmuxSession();

  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Types the text literally, byte for byte.
  void Type(const std::string& text);
  // Sends tmux key names, e.g. "Up", "F5", "C-c", "Escape".
  void Press(const std::string& key_names);

  // The visible screen, rows joined by '\n'; with escapes, tmux's SGR
  // sequences for each cell's colours and attributes are included.
  std::string Capture(bool with_escapes = false);
  // One row (1-based) of the plain capture, trailing blanks removed.
  std::string Row(int row);
  // The visible screen with the last `lines` that scrolled off above it
  // first, rows joined by '\n'.
  std::string CaptureWithHistory(int lines, bool with_escapes = false);

  // Polls the screen until the predicate holds; false at the timeout.
  bool WaitUntil(const std::function<bool(const std::string& screen)>& ready,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  bool WaitForText(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  // Until Row(row) is the text.
  bool WaitForRow(int row, const std::string& text,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  // Waits for the command to end; its exit status (128 + n for a death by
  // signal n), or -1 at the timeout.
  int WaitForExit(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  bool Exited();
  // The closing prompt throws away the keys typed during its short pause:
  // types the text again and again until the command has ended. Its exit
  // status, or -1 after a few seconds.
  int TypeUntilExit(const std::string& text);
  // `stty -g` of the terminal just before the command and just after it.
  std::string TerminalModesBefore() const;
  std::string TerminalModesAfter() const;

  // `stty -g` of the pane's terminal at this moment.
  std::string TerminalModesNow();

  // The terminal's cursor, 1-based, and whether it shows.
  struct Cursor {
    bool visible = false;
    int row = 0;
    int column = 0;
  };
  Cursor CursorNow();

  // The pane's shell, and the command it runs (its first child).
  int PanePid();
  int ProgramPid();
  // The pane's terminal device, e.g. /dev/pts/3.
  std::string PaneTty();
  // What has been typed into the pane's terminal and not read: what the
  // shell would read once the command has ended. Reading it takes it.
  std::string UnreadInput();
  void Resize(int width, int height);
  // Runs a tmux command against this session's server and returns its output.
  std::string Tmux(const std::string& arguments);

 private:
  std::string ReadFile(const std::string& name) const;

  std::string socket_;
  std::string files_;
};

// The whole file, byte for byte; empty where it cannot be read.
std::string ReadTextFile(const std::string& path);

// The standard output of a /bin/sh command, and its exit status (-1 for a
// death by signal) where `status` is given.
std::string RunCommand(const std::string& command, int* status = nullptr);

// The pen the first `text` of a screen captured with escapes is drawn in,
// from the SGR sequences before it; nothing when the text is not on the
// screen. PenAt (tests/support/sgr.h) gives the pen at a row and column.
std::optional<SgrPen> PenOf(const std::string& capture, const std::string& text);

// Whether the text is drawn in the terminal's own colours, without bold,
// blink, reverse or the like: what is typed after a program that gave its
// terminal back shows so.
bool InTheTerminalsOwnPen(const std::string& capture, const std::string& text);

// The rows of a captured screen, trailing blanks removed; `count` of them.
std::vector<std::string> RowsOf(const std::string& screen, int count);

// The state letter of a process, as /proc/PID/stat has it: R, S, T
// (stopped), ...; '?' when there is no such process.
char ProcessState(int pid);
// Polls until the process is in the state; false after five seconds.
bool WaitForProcessState(int pid, char state);
// The first child of a process, 0 when it has none.
int FirstChildOf(int pid);

// One row (1-based) of a captured screen, trailing blanks removed.
std::string RowOf(const std::string& screen, int row);

// Quotes a string for /bin/sh.
std::string ShellQuote(const std::string& text);

}  // namespace hairylark::testing
