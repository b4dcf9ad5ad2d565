// The programs in a real xterm (under Xvfb, with DejaVu Sans Mono 11), run
// live to their end: a screenshot of what stays, against one of the same
// final screen drawn in one pass in the same xterm (tests/e2e/one_pass.cpp).
// The two must be equal pixel for pixel: a glyph that once painted into a
// neighbour, a block left half moved, a blink caught in its off phase
// would all show. Skips where X, xterm, xdotool, xwd or the font is missing.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kFont = "DejaVu Sans Mono";

bool Has(const char* command) {
  return std::system(("command -v " + std::string(command) + " >/dev/null 2>&1").c_str()) == 0;
}

// What is missing to run the test, or "".
std::string Missing() {
  for (const char* command : {"Xvfb", "xterm", "xdotool", "xwd", "fc-match"}) {
    if (!Has(command)) {
      return command;
    }
  }
  if (RunCommand("fc-match -f '%{family}' " + ShellQuote(kFont)).find(kFont) == std::string::npos) {
    return std::string("the font ") + kFont + " (fonts-dejavu-core)";
  }
  return "";
}

// A program started for the test and ended with it.
class Started {
 public:
  Started(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          int keep_fd = -1) {
    pid_ = fork();
    if (pid_ == 0) {
      for (const auto& [name, value] : env) {
        setenv(name.c_str(), value.c_str(), 1);
      }
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
      for (int fd = 3; fd < 256; ++fd) {
        if (fd != keep_fd) {
          close(fd);
        }
      }
      std::vector<char*> args;
      for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
      }
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Started() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

 private:
  pid_t pid_ = -1;
};

// Xvfb on a display of its choosing.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) {
      return;
    }
    server_.emplace(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 "1024x768x24", "-nolisten", "tcp", "-noreset"},
        std::map<std::string, std::string>{}, fds[1]);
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
  const std::string& Name() const { return name_; }

 private:
  std::optional<Started> server_;
  std::string name_;
};

bool WaitForFile(const std::string& path, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(milliseconds(50));
  }
  return true;
}

// An xwd screenshot: its size and its pixels, 32 bits each.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::string pixels;
};

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// XWD: a head of 25 big-endian words (its size first), the window's name,
// a colour map of 12 bytes an entry, then the rows of pixels.
std::optional<Screenshot> ReadXwd(const std::string& path) {
  const std::string file = ReadTextFile(path);
  if (file.size() < 100) {
    return std::nullopt;
  }
  const std::uint32_t header_size = BigEndian(file, 0);
  const std::uint32_t bits_per_pixel = BigEndian(file, 44);
  const std::uint32_t bytes_per_line = BigEndian(file, 48);
  const std::uint32_t colours = BigEndian(file, 76);
  Screenshot shot;
  shot.width = static_cast<int>(BigEndian(file, 16));
  shot.height = static_cast<int>(BigEndian(file, 20));
  const std::size_t start = header_size + colours * 12;
  const std::size_t size = static_cast<std::size_t>(bytes_per_line) * shot.height;
  if (bits_per_pixel != 32 || file.size() < start + size) {
    return std::nullopt;
  }
  shot.pixels = file.substr(start, size);
  return shot;
}

// The pixels that differ, as "x,y" of the first few, and how many.
std::string Differences(const Screenshot& a, const Screenshot& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) {
    return "sizes differ";
  }
  std::string first;
  int count = 0;
  const std::size_t row_bytes = a.pixels.size() / static_cast<std::size_t>(a.height);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const std::size_t at =
          static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x) * 4;
      // The fourth byte of each pixel is padding.
      if (a.pixels.compare(at, 3, b.pixels, at, 3) != 0) {
        if (++count <= 8) {
          first.append(" ").append(std::to_string(x)).append(",").append(std::to_string(y));
        }
      }
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels, first at" + first;
}

class XtermPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = Missing(); !missing.empty()) {
      GTEST_SKIP() << missing << " is not installed";
    }
  }

  // Runs the program live in an xterm with the keys typed ahead, and
  // compares what stays with the one-pass drawing of the same screen.
  void CompareLiveWithOnePass(const std::string& program, const std::string& which,
                              const std::string& keys, std::chrono::seconds longest) {
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const TempDirectory folder("xterm-" + which);
    const std::string directory = std::filesystem::path(program).parent_path().string();
    ASSERT_EQ(
        std::system(("cd " + ShellQuote(directory) + " && " + ShellQuote(ONE_PASS_PATH) + " " +
                     which + " " + ShellQuote(keys) + " > " + ShellQuote(folder.File("one-pass")))
                        .c_str()),
        0);
    const auto file = [&](const char* name) { return ShellQuote(folder.File(name)); };
    std::ofstream(folder.File("run"))
        << "cd " << ShellQuote(directory) << " || exit 1\n"
        << ShellQuote(program) << "\n"
        << "echo $? > " << file("ended") << "\n"
        << "while [ ! -e " << file("go") << " ]; do sleep 0.05; done\n"
        << "printf '\\033[H\\033[2J\\033[3J'\n"
        << "cat " << file("one-pass") << "\n"
        << "touch " << file("drawn") << "\n"
        << "exec sleep 600\n";
    const std::string title = "hairylark-pixels-" + which;
    const std::map<std::string, std::string> env = {{"DISPLAY", display.Name()},
                                                    {"LC_ALL", "C.UTF-8"},
                                                    {"HAIRYLARK_AUDIO", "off"},
                                                    {"HAIRYLARK_COLOUR", "truecolor"}};
    const Started xterm(
        {"xterm", "-title", title, "-fa", kFont, "-fs", "11", "-geometry", "80x25+0+0", "+sb",
         "-bw", "0", "-b", "2", "-xrm", "XTerm*cursorBlink: false", "-e", "sh", folder.File("run")},
        env);
    const std::string x = "DISPLAY=" + display.Name() + " ";
    std::string window =
        RunCommand(x + "timeout 20 xdotool search --sync --name " + ShellQuote(title));
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty()) << "no xterm window";
    RunCommand(x + "xdotool windowfocus --sync " + window + " type --delay 40 " + ShellQuote(keys));

    ASSERT_TRUE(WaitForFile(folder.File("ended"), longest)) << which << " did not end";
    EXPECT_EQ(ReadTextFile(folder.File("ended")), "0\n");
    std::this_thread::sleep_for(milliseconds(300));
    RunCommand(x + "xwd -silent -id " + window + " -out " + file("live.xwd"));
    std::ofstream(folder.File("go")) << "\n";
    ASSERT_TRUE(WaitForFile(folder.File("drawn"), seconds(10)));
    std::this_thread::sleep_for(milliseconds(300));
    RunCommand(x + "xwd -silent -id " + window + " -out " + file("one-pass.xwd"));

    const std::optional<Screenshot> live = ReadXwd(folder.File("live.xwd"));
    const std::optional<Screenshot> one_pass = ReadXwd(folder.File("one-pass.xwd"));
    ASSERT_TRUE(live && one_pass) << "no screenshots";
    EXPECT_GT(live->width, 600) << "80 columns";
    const std::string differences = Differences(*live, *one_pass);
    if (!differences.empty()) {
      // Kept for a look: the screenshots and the program's final screen.
      const std::string kept = "/tmp/hairylark-xterm-" + which;
      std::filesystem::create_directories(kept);
      for (const char* name : {"live.xwd", "one-pass.xwd", "one-pass"}) {
        std::filesystem::copy_file(folder.File(name), kept + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
      }
      ADD_FAILURE() << which << ": " << differences << " (screenshots in " << kept << ")";
    }
  }
};

TEST_F(XtermPixelTest, TheShowsFinishedTitlePageLooksAsDrawnInOnePass) {
  // Four pages and the title page, each key typed ahead of its wait.
  CompareLiveWithOnePass(HAIRYLAR_PATH, "show", "12345", seconds(90));
}

TEST_F(XtermPixelTest, TheBoardAfterAFewPiecesLooksAsDrawnInOnePass) {
  CompareLiveWithOnePass(FLIPSIE_PATH, "board", "xA1C3L9F5q", seconds(30));
}

}  // namespace
}  // namespace hairylark::testing
