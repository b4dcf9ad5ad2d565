#pragma once
// Real terminals under X for the tests: Xvfb on a display of its own, an
// xterm, st or urxvt in it with a given font, environment and command,
// keys typed into its window, and screenshots of the window read back
// pixel by pixel.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hairylark::testing {

// A program started in the background with its standard streams on
// /dev/null, ended (SIGTERM) and waited for with this object.
class BackgroundProcess {
 public:
  // `environment` is set on top of the test's own, after the variables
  // named in `unset` are taken out; `keep_fd` stays open in the program.
  BackgroundProcess(const std::vector<std::string>& argv,
                    const std::map<std::string, std::string>& environment, int keep_fd = -1,
                    const std::vector<std::string>& unset = {});
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

 private:
  pid_t pid_ = -1;
};

// Xvfb on a display of its choosing, 1024 x 768 at 24 bits.
class VirtualDisplay {
 public:
  VirtualDisplay();
  // ":N", or empty where the server did not start.
  const std::string& Name() const { return name_; }

 private:
  std::optional<BackgroundProcess> server_;
  std::string name_;
};

enum class XTerminalKind { kXterm, kSt, kUrxvt };

struct XTerminalOptions {
  XTerminalKind kind = XTerminalKind::kXterm;
  std::string font = "DejaVu Sans Mono";
  int font_size = 11;
  // Set for the terminal, on top of DISPLAY, after the variables named in
  // `unset` are taken out of the test's own; the terminal then sets its
  // own (TERM, COLORTERM, XTERM_VERSION, ...) for the command.
  std::map<std::string, std::string> environment;
  std::vector<std::string> unset;
  // Removed from the command's environment after the terminal set its own.
  std::vector<std::string> unset_for_command;
  std::vector<std::string> command;
};

// The pixels between a terminal window's edge and its cells (st's own,
// and the others are given the same).
inline constexpr int kXTerminalInnerBorder = 2;

// A terminal window of 80 x 25 cells at the top left of the display, with
// the inner border, no scroll bar and a steady cursor.
class XTerminal {
 public:
  XTerminal(const VirtualDisplay& display, const XTerminalOptions& options);

  // The window's id, or empty where no window appeared within 20 seconds.
  const std::string& Window() const { return window_; }
  // Types the text into the window with xdotool.
  void Type(const std::string& text) const;
  // Writes the window's picture to an XWD file.
  void Screenshot(const std::string& path) const;

 private:
  std::string display_;
  std::string window_;
  std::optional<BackgroundProcess> terminal_;
};

// The commands (and the font, when given) a test with this terminal needs
// that are not installed: "" where nothing is missing.
std::string MissingForXTerminal(XTerminalKind kind, const std::string& font = "");
// The first of the commands that is not on PATH, or "".
std::string MissingCommand(std::initializer_list<const char*> commands);
// The program's name, as Debian installs it.
const char* XTerminalName(XTerminalKind kind);

// An XWD screenshot: its size and its pixels.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::size_t bytes_per_line = 0;
  bool most_significant_first = true;
  std::uint32_t red_mask = 0xff0000;
  std::uint32_t green_mask = 0x00ff00;
  std::uint32_t blue_mask = 0x0000ff;
  std::string pixels;  // 32 bits a pixel

  // The pixel's colour as 0xRRGGBB.
  std::uint32_t Rgb(int x, int y) const;
};

std::optional<Screenshot> ReadXwd(const std::string& path);

// The pixels that differ, as "N pixels, first at x,y ..."; "" where the
// two are the same, "sizes differ" where they cannot be compared.
std::string Differences(const Screenshot& a, const Screenshot& b);

// Polls until the file exists; false at the timeout.
bool WaitForFile(const std::string& path, std::chrono::milliseconds timeout);

}  // namespace hairylark::testing
