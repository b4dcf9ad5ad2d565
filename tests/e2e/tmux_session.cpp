/*
 * Runs a shell command in a pane of a private tmux server, types at it, reads its screen and
 * learns how it ended. The constructor builds one shell script that leaves the terminal's modes
 * and the exit status as files in a folder under /tmp. Methods about the ending read those files;
 * methods about the screen, keys and cursor go through Tmux, which starts a short tmux client. A
 * session keeps just its socket name and that folder, so each look at the screen is a fresh
 * capture. The status file appears last, so once it is there the modes after the command can be
 * read too.
 */
#include "tests/e2e/tmux_session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace hairylark::testing {

namespace {

std::string UniqueSocketName() {
  // The process id keeps test programs running at once apart, the counter the sessions within one:
  // process 4711 gets "hairylark-test-4711-0", then "hairylark-test-4711-1".
  static std::atomic<int> counter{0};
  return "hairylark-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

std::string RunCommand(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    throw std::runtime_error("cannot run: " + command);
  }
  std::array<char, 4096> buffer{};
  std::size_t count = 0;
  while ((count = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    output.append(buffer.data(), count);
  }
  // pclose waits for the shell and returns a wait status, not an exit code, hence the decoding
  // below: on Linux exit code 3 arrives as 768.
  const int result = pclose(pipe);
  if (status != nullptr) {
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  }
  return output;
}

std::string ReadTextFile(const std::string& path) {
  std::string text;
  // A file that cannot be opened reads as empty text. Exited counts on this before the status file
  // exists, and FirstChildOf turns it into 0.
  if (FILE* file = std::fopen(path.c_str(), "r")) {
    std::array<char, 512> buffer{};
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
      text.append(buffer.data(), count);
    }
    std::fclose(file);
  }
  return text;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (const char ch : text) {
    if (ch == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and a new quote opened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted.push_back(ch);
    }
  }
  return quoted + "'";
}

bool TmuxSession::Available() {
  int status = 0;
  RunCommand("tmux -V >/dev/null 2>&1", &status);
  return status == 0;
}

TmuxSession::TmuxSession(const std::string& command, Options options)
    : socket_(UniqueSocketName()) {
  // mkdtemp writes the real name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char directory_template[] = "/tmp/hairylark-tmux-XXXXXX";
  if (mkdtemp(directory_template) == nullptr) {
    throw std::runtime_error("cannot make a folder for the session's files");
  }
  files_ = directory_template;

  std::string script = options.term.empty() ? "unset TERM; " : "export TERM=" + options.term + "; ";
  script += options.locale.empty() ? "unset LC_ALL LC_CTYPE; "
                                   : "export LC_ALL=" + ShellQuote(options.locale) + "; ";
  if (!options.working_directory.empty()) {
    // A failed cd ends the shell before any status is written, so WaitForExit then reports -1 at
    // its timeout.
    script += "cd " + ShellQuote(options.working_directory) + " || exit; ";
  }
  // These exports come after TERM and LC_ALL, so an entry of the same name here wins.
  for (const auto& [name, value] : options.environment) {
    script += "export " + name + "=" + ShellQuote(value) + "; ";
  }
  // The shell around the command notes the terminal's modes before and
  // after it and its exit status, then stays, so the pane keeps showing
  // what the command left on it. It runs the command itself, as its child,
  // and outlives a Ctrl-C meant for the command (its trap is no ignore, so
  // the command gets SIGINT's default).
  const std::string quoted_files = ShellQuote(files_);
  script += "trap : INT; stty -g > " + quoted_files + "/stty-before; ";
  script += command;
  // The status is saved first, because stty would overwrite $?. It goes to status.part and is
  // renamed last: a poll sees either no status file or a complete one, and stty-after is already
  // written by then.
  script += "; echo $? > " + quoted_files + "/status.part; stty -g > " + quoted_files +
            "/stty-after; mv " + quoted_files + "/status.part " + quoted_files +
            "/status; exec sleep 86400";
  // No configuration file, no delay after Esc, and the size fixed by the
  // session rather than by a client.
  int status = 0;
  // The escaped semicolons reach tmux as separators, so one client call does all the steps in
  // order. The status line is turned off before the session is made, which leaves the pane the
  // full height. Quoting the script again makes it a single argument, though parts of it are
  // quoted already.
  RunCommand("tmux -L " + socket_ + " -f /dev/null start-server \\; set -g escape-time 0" +
                 " \\; set -g status off \\; new-session -d -x " + std::to_string(options.width) +
                 " -y " + std::to_string(options.height) + " " + ShellQuote(script) +
                 " \\; set -g window-size manual 2>&1",
             &status);
  if (status != 0) {
    throw std::runtime_error("tmux could not start a session");
  }
}

TmuxSession::~TmuxSession() {
  // RunCommand throws when popen fails, and an exception leaving a destructor would end the test
  // program. For the same reason remove_all below gets an error_code.
  try {
    RunCommand("tmux -L " + socket_ + " kill-server 2>/dev/null");
  } catch (const std::exception&) {
    // Nothing more to do: a server left behind ends with its last pane.
  }
  std::error_code ignored;
  std::filesystem::remove_all(files_, ignored);
}

std::string TmuxSession::Tmux(const std::string& arguments) {
  // Errors and the exit status are dropped, so a server that is gone gives empty text, which
  // Capture passes on as an empty screen.
  return RunCommand("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxSession::Type(const std::string& text) {
  if (text.empty()) {
    return;
  }
  // send-keys -H takes each byte in hex, so any byte gets through unchanged.
  std::string hex;
  char code[4];
  for (const char ch : text) {
    // Without the cast a byte such as 0xc3 could be a negative char and print as ffffffc3. The
    // text "x" and Ctrl-C becomes " 78 03".
    std::snprintf(code, sizeof code, "%02x", static_cast<unsigned char>(ch));
    hex += std::string(" ") + code;
  }
  Tmux("send-keys -H" + hex);
}

// The names are not quoted, so the shell splits them: "Up Up F5" sends three keys.
void TmuxSession::Press(const std::string& key_names) { Tmux("send-keys " + key_names); }

std::string TmuxSession::Capture(bool with_escapes) {
  std::string screen = Tmux(std::string("capture-pane -p -N") + (with_escapes ? " -e" : ""));
  if (!screen.empty() && screen.back() == '\n') {
    // Just the newline after the last row goes; blank rows at the bottom keep theirs and still
    // count as rows.
    screen.pop_back();
  }
  return screen;
}

std::string TmuxSession::CaptureWithHistory(int lines, bool with_escapes) {
  std::string screen =
      Tmux("capture-pane -p -N -S -" + std::to_string(lines) + (with_escapes ? " -e" : ""));
  if (!screen.empty() && screen.back() == '\n') {
    screen.pop_back();
  }
  return screen;
}

std::string RowOf(const std::string& screen, int row) {
  std::istringstream lines(screen);
  std::string line;
  // A row below 1 or past the last one gives "", the same as a blank row.
  for (int index = 1; std::getline(lines, line); ++index) {
    if (index == row) {
      while (!line.empty() && line.back() == ' ') {
        line.pop_back();
      }
      return line;
    }
  }
  return "";
}

std::string TmuxSession::Row(int row) { return RowOf(Capture(), row); }

bool TmuxSession::WaitForRow(int row, const std::string& text, std::chrono::milliseconds timeout) {
  // RowOf has cut the trailing blanks, so a text that ends in a blank never matches.
  return WaitUntil([&](const std::string& screen) { return RowOf(screen, row) == text; }, timeout);
}

bool TmuxSession::WaitUntil(const std::function<bool(const std::string&)>& ready,
                            std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The screen is looked at before the clock, so even a timeout of zero gets one look.
    if (ready(Capture())) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::WaitForText(const std::string& text, std::chrono::milliseconds timeout) {
  // Rows are joined by newlines, so a text that wraps onto the next row is not found.
  return WaitUntil([&](const std::string& screen) { return screen.find(text) != std::string::npos; },
                   timeout);
}

std::string TmuxSession::ReadFile(const std::string& name) const {
  return ReadTextFile(files_ + "/" + name);
}

bool TmuxSession::Exited() { return !ReadFile("status").empty(); }

int TmuxSession::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!Exited()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // A shell's exit status lies between 0 and 255, so -1 cannot be mistaken for one.
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::atoi(ReadFile("status").c_str());
}

std::string TmuxSession::TerminalModesBefore() const { return ReadFile("stty-before"); }
std::string TmuxSession::TerminalModesAfter() const { return ReadFile("stty-after"); }

int TmuxSession::TypeUntilExit(const std::string& text) {
  // Fifty tries of 100 ms make about five seconds. The text is typed before the first check, so it
  // goes out at least once.
  for (int attempt = 0; attempt < 50; ++attempt) {
    Type(text);
    const int status = WaitForExit(std::chrono::milliseconds(100));
    if (status != -1) {
      return status;
    }
  }
  return -1;
}

int FirstChildOf(int pid) {
  const std::string id = std::to_string(pid);
  // The file lists the child pids with blanks between them and atoi stops at the first blank:
  // "4712 4720" gives 4712.
  return std::atoi(ReadTextFile("/proc/" + id + "/task/" + id + "/children").c_str());
}

int TmuxSession::ProgramPid() {
  // After the command has ended the shell has become sleep, which has no children, so this gives
  // 0.
  return FirstChildOf(PanePid());
}

char ProcessState(int pid) {
  const std::string stat = ReadTextFile("/proc/" + std::to_string(pid) + "/stat");
  // The name stands in parentheses and may hold blanks or a ')' itself, so the last ')' is the one
  // to find: in "4711 (a) b) S 1" the state two places after it is S.
  const std::size_t after_name = stat.rfind(')');
  return after_name == std::string::npos || after_name + 2 >= stat.size() ? '?'
                                                                          : stat[after_name + 2];
}

bool WaitForProcessState(int pid, char state) {
  // Waiting for '?' waits until the process is gone from /proc; a zombie is still there, with
  // state Z.
  for (int poll = 0; poll < 250; ++poll) {
    if (ProcessState(pid) == state) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::optional<SgrPen> PenOf(const std::string& capture, const std::string& text) {
  // The text has to be unbroken in the capture: a change of colour in its middle puts an escape
  // sequence there and hides it.
  const std::size_t at = capture.find(text);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  return PenBefore(capture, at);
}

bool InTheTerminalsOwnPen(const std::string& capture, const std::string& text) {
  // An empty optional equals no pen, so a text that is not on the screen gives false.
  return PenOf(capture, text) == SgrPen{};
}

std::vector<std::string> RowsOf(const std::string& screen, int count) {
  std::vector<std::string> rows;
  for (int row = 1; row <= count; ++row) {
    rows.push_back(RowOf(screen, row));
  }
  return rows;
}

// The single quotes matter: the shell would take a bare # at the start of a word for a comment.
int TmuxSession::PanePid() { return std::atoi(Tmux("display -p '#{pane_pid}'").c_str()); }

std::string TmuxSession::PaneTty() {
  std::string tty = Tmux("display -p '#{pane_tty}'");
  while (!tty.empty() && tty.back() == '\n') {
    tty.pop_back();
  }
  return tty;
}

std::string TmuxSession::UnreadInput() {
  std::string unread;
  // O_NONBLOCK makes read fail once nothing is left instead of waiting for a key, which ends the
  // loop below. O_NOCTTY keeps the pane's terminal from becoming the test's controlling one.
  const int tty = open(PaneTty().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (tty < 0) {
    throw std::runtime_error("cannot open the pane's terminal");
  }
  std::array<char, 256> buffer{};
  ssize_t count = 0;
  while ((count = read(tty, buffer.data(), buffer.size())) > 0) {
    unread.append(buffer.data(), static_cast<std::size_t>(count));
  }
  close(tty);
  return unread;
}

std::string TmuxSession::TerminalModesNow() {
  return RunCommand("stty -g -F " + ShellQuote(PaneTty()) + " 2>/dev/null");
}

TmuxSession::Cursor TmuxSession::CursorNow() {
  Cursor cursor;
  std::istringstream fields(Tmux("display -p '#{cursor_flag} #{cursor_x} #{cursor_y}'"));
  int visible = 0;
  // tmux counts from 0 and gives x before y: "1 0 9" becomes a visible cursor at row 10, column 1.
  // An empty answer ends as a hidden cursor at row 1, column 1.
  fields >> visible >> cursor.column >> cursor.row;
  cursor.visible = visible == 1;
  ++cursor.column;
  ++cursor.row;
  return cursor;
}

void TmuxSession::Resize(int width, int height) {
  // This does not wait for the program to redraw, so a test has to poll for the new screen.
  Tmux("resize-window -x " + std::to_string(width) + " -y " + std::to_string(height));
}

}  // namespace hairylark::testing
