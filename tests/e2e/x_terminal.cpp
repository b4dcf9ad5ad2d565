/*
 * Starts an X server without a real screen, opens a terminal window on it, types into the window
 * and turns screenshots into pixels a test can compare. The VirtualDisplay comes first and has to
 * outlive its terminals, since its name goes into their environment and in front of the xdotool
 * and xwd commands. Server and terminal are each held as a BackgroundProcess, which ends them. A
 * picture travels through a file: XTerminal writes it, ReadXwd parses it and Differences compares
 * two. A server or window that does not come up shows as an empty name or id, which the test has
 * to check.
 */
#include "tests/e2e/x_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/e2e/tmux_session.h"

namespace hairylark::testing {

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const std::map<std::string, std::string>& environment,
                                     int keep_fd, const std::vector<std::string>& unset) {
  pid_ = fork();
  if (pid_ == 0) {
    // Taking names out comes before setting, so a name in both lists ends up with the value from
    // the environment map.
    for (const std::string& name : unset) {
      unsetenv(name.c_str());
    }
    for (const auto& [name, value] : environment) {
      setenv(name.c_str(), value.c_str(), 1);
    }
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    // The program would otherwise inherit the test's open descriptors, such as the reading end of
    // the pipe in VirtualDisplay. A keep_fd of -1 matches none of them.
    for (int fd = 3; fd < 256; ++fd) {
      if (fd != keep_fd) {
        close(fd);
      }
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
      args.push_back(const_cast<char*>(arg.c_str()));
    }
    // execvp finds the end of the arguments by this null. The pointers lead into argv's own
    // strings, which stay alive until the program is replaced.
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp failed. _exit leaves out the exit handlers and buffered output that
    // the child copied from the test.
    _exit(127);
  }
}

BackgroundProcess::~BackgroundProcess() {
  // After a failed fork pid_ is -1, and kill with -1 would signal every process the user may
  // signal. The waitpid reaps the child, so no zombie stays behind.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

VirtualDisplay::VirtualDisplay() {
  int fds[2];
  if (pipe(fds) != 0) {
    return;
  }
  // With -displayfd the server picks a free display and writes its number and a newline to the
  // descriptor once it is ready, so reading the number also waits for the server.
  server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                           "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                  std::map<std::string, std::string>{}, fds[1]);
  // The test's own writing end has to go before the read: while it is open the pipe has no end of
  // file, and a server that failed to start would leave the loop below waiting forever.
  close(fds[1]);
  std::string number;
  char ch = 0;
  while (read(fds[0], &ch, 1) == 1 && ch != '\n') {
    number.push_back(ch);
  }
  close(fds[0]);
  if (!number.empty()) {
    name_ = ":" + number;
  }
}

namespace {

// Each terminal's own options for the same window: title, font, 80 x 25 at
// the top left, the inner border (st's is built in), no outer border,
// no scroll bar, a cursor that does not blink (st's and urxvt's do not).
std::vector<std::string> TerminalArguments(const XTerminalOptions& options,
                                           const std::string& title) {
  const std::string size = std::to_string(options.font_size);
  const std::string border = std::to_string(kXTerminalInnerBorder);
  // clang-format off
  switch (options.kind) {
    case XTerminalKind::kXterm:
      return {"xterm", "-title", title, "-fa", options.font, "-fs", size,
              "-geometry", "80x25+0+0", "-b", border, "-bw", "0", "+sb",
              "-xrm", "XTerm*cursorBlink: false"};
    case XTerminalKind::kSt:
      // st and urxvt take the size as part of the font pattern, "DejaVu Sans Mono:size=11", where
      // xterm has an option for it.
      return {"st", "-t", title, "-f", options.font + ":size=" + size,
              "-g", "80x25+0+0"};
    case XTerminalKind::kUrxvt:
      return {"urxvt", "-title", title, "-fn", "xft:" + options.font + ":size=" + size,
              "-geometry", "80x25+0+0", "-b", border, "-bw", "0", "+sb"};
  }
  // clang-format on
  return {};
}

}  // namespace

XTerminal::XTerminal(const VirtualDisplay& display, const XTerminalOptions& options)
    : display_("DISPLAY=" + display.Name() + " ") {
  // A title of its own, to find its window by.
  const std::string title =
      "hairylark-" + std::string(XTerminalName(options.kind)) + "-" + std::to_string(getpid()) +
      "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  std::vector<std::string> argv = TerminalArguments(options, title);
  // The terminal takes everything after -e as the command, so its own options have to come before
  // this.
  argv.push_back("-e");
  if (!options.unset_for_command.empty()) {
    // env runs inside the terminal, so it can remove what the terminal itself has set. With
    // COLORTERM to be removed the command becomes: env -u COLORTERM, then the program.
    argv.push_back("env");
    for (const std::string& name : options.unset_for_command) {
      argv.push_back("-u");
      argv.push_back(name);
    }
  }
  argv.insert(argv.end(), options.command.begin(), options.command.end());
  std::map<std::string, std::string> environment = options.environment;
  // Set last, so a DISPLAY among the options cannot send the terminal to another display.
  environment["DISPLAY"] = display.Name();
  terminal_.emplace(argv, environment, -1, options.unset);
  // With --sync xdotool waits until a window has the title, and timeout bounds that wait. DISPLAY
  // set in front of timeout reaches xdotool as well.
  const std::string found =
      RunCommand(display_ + "timeout 20 xdotool search --sync --name " + ShellQuote(title));
  // Several matches come one to a line and the first is taken; with no output the id is empty.
  window_ = found.substr(0, found.find('\n'));
}

void XTerminal::Type(const std::string& text) const {
  // One xdotool call does both steps: it waits until the window has the focus, then types with 40
  // ms between keys.
  RunCommand(display_ + "xdotool windowfocus --sync " + window_ + " type --delay 40 " +
             ShellQuote(text));
}

void XTerminal::Screenshot(const std::string& path) const {
  RunCommand(display_ + "xwd -silent -id " + window_ + " -out " + ShellQuote(path));
}

const char* XTerminalName(XTerminalKind kind) {
  switch (kind) {
    case XTerminalKind::kXterm:
      return "xterm";
    case XTerminalKind::kSt:
      return "st";
    case XTerminalKind::kUrxvt:
      return "urxvt";
  }
  return "";
}

std::string MissingCommand(std::initializer_list<const char*> commands) {
  for (const char* command : commands) {
    // command -v is a shell builtin, so this has to go through the shell that std::system starts.
    if (std::system(("command -v " + std::string(command) + " >/dev/null 2>&1").c_str()) != 0) {
      return command;
    }
  }
  return "";
}

std::string MissingForXTerminal(XTerminalKind kind, const std::string& font) {
  // Indexed by the enum's value, so the order has to follow XTerminalKind: kSt is 1 and gives
  // "stterm".
  static constexpr const char* kPackages[] = {"xterm", "stterm", "rxvt-unicode"};
  if (std::string missing = MissingCommand({"Xvfb", "xdotool", "xwd", "fc-match"});
      !missing.empty()) {
    return missing;
  }
  if (!MissingCommand({XTerminalName(kind)}).empty()) {
    return std::string(XTerminalName(kind)) + " (" + kPackages[static_cast<int>(kind)] + ")";
  }
  // fc-match answers with the closest font when the one asked for is absent, so only the family in
  // its answer tells. It can name several families, hence the search instead of a comparison.
  // fc-match itself was checked for above.
  if (!font.empty() &&
      RunCommand("fc-match -f '%{family}' " + ShellQuote(font)).find(font) == std::string::npos) {
    return "the font " + font;
  }
  return "";
}

namespace {

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  // A char may be signed, so each byte becomes unsigned before it is widened; 0xff would otherwise
  // fill the upper bits too. Four bytes from `at` on have to exist.
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// The mask's bits of the pixel, as a byte.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  // An empty mask has no lowest bit, so the loop below would not find one. Otherwise pixel
  // 0x123456 with mask 0x00ff00 is shifted by 8 and gives 0x34.
  if (mask == 0) {
    return 0;
  }
  int shift = 0;
  while (((mask >> shift) & 1) == 0) {
    ++shift;
  }
  return (pixel & mask) >> shift;
}

}  // namespace

std::uint32_t Screenshot::Rgb(int x, int y) const {
  // Rows are bytes_per_line apart, which may be more than four times the width. With 4096 bytes a
  // line, pixel 2 of row 1 starts at 4096 + 8 = 4104. The caller keeps x and y inside the picture.
  const std::size_t at =
      static_cast<std::size_t>(y) * bytes_per_line + static_cast<std::size_t>(x) * 4;
  std::uint32_t pixel = BigEndian(pixels, at);
  if (!most_significant_first) {
    // Turns the four bytes round for a picture stored least significant byte first: 56 34 12 00
    // was read as 0x56341200 and becomes 0x00123456, which fits the masks.
    pixel =
        ((pixel & 0xff) << 24) | ((pixel & 0xff00) << 8) | ((pixel >> 8) & 0xff00) | (pixel >> 24);
  }
  return (Channel(pixel, red_mask) << 16) | (Channel(pixel, green_mask) << 8) |
         Channel(pixel, blue_mask);
}

// XWD: a head of 25 big-endian words (its size first), the window's name,
// a colour map of 12 bytes an entry, then the rows of pixels.
std::optional<Screenshot> ReadXwd(const std::string& path) {
  const std::string file = ReadTextFile(path);
  // The 25 words of four bytes, so the fixed offsets below can be read.
  if (file.size() < 100) {
    return std::nullopt;
  }
  const std::uint32_t header_size = BigEndian(file, 0);
  const std::uint32_t bits_per_pixel = BigEndian(file, 44);
  const std::uint32_t colours = BigEndian(file, 76);
  Screenshot shot;
  shot.width = static_cast<int>(BigEndian(file, 16));
  shot.height = static_cast<int>(BigEndian(file, 20));
  shot.most_significant_first = BigEndian(file, 28) != 0;
  shot.bytes_per_line = BigEndian(file, 48);
  shot.red_mask = BigEndian(file, 56);
  shot.green_mask = BigEndian(file, 60);
  shot.blue_mask = BigEndian(file, 64);
  // The header size includes the window's name, so the name need not be parsed. A header of 112
  // bytes and 256 colours put the pixels at 112 + 3072 = 3184.
  const std::size_t start = header_size + colours * 12;
  const std::size_t size = shot.bytes_per_line * static_cast<std::size_t>(shot.height);
  // Rgb steps four bytes a pixel, so other depths are turned away, as is a file that ends before
  // its last row.
  if (bits_per_pixel != 32 || file.size() < start + size) {
    return std::nullopt;
  }
  shot.pixels = file.substr(start, size);
  return shot;
}

std::string Differences(const Screenshot& a, const Screenshot& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) {
    return "sizes differ";
  }
  std::string first;
  int count = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      // Comparing through Rgb leaves out byte order and the unused byte of each pixel, so only
      // visible colour counts.
      if (a.Rgb(x, y) != b.Rgb(x, y)) {
        // All differing pixels are counted, but only the first eight, row by row, are named.
        if (++count <= 8) {
          first.append(" ").append(std::to_string(x)).append(",").append(std::to_string(y));
        }
      }
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels, first at" + first;
}

bool WaitForFile(const std::string& path, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // True as soon as the path exists, which can be before its writer has finished the file.
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace hairylark::testing
