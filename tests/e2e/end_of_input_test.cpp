// The end of standard input at every key wait of both programs: keys from a
// pipe that ends, with the screen on a real terminal, and a terminal whose
// input ends (its other side closed). Every such end has exit status 0 and
// leaves the terminal as it was.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux_session.h"
#include "tests/show/title_page_rows.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

using std::chrono::milliseconds;

struct PipeCase {
  const char* name;
  bool show;  // else the board
  const char* keys;
  const char* shows;  // on the screen when the input ends
};

// Names the case in the test list.
void PrintTo(const PipeCase& c, std::ostream* out) {
  *out << c.name;
}

const PipeCase kPipeCases[] = {
    {"ShowFirstPage", true, "", kShowPageTexts[0]},
    {"ShowSecondPage", true, "a", kShowPageTexts[1]},
    {"ShowThirdPage", true, "ab", kShowPageTexts[2]},
    {"ShowFourthPage", true, "abc", kShowPageTexts[3]},
    {"ShowFinalKeyWait", true, "abcd", kShowCaption},
    {"BoardTitlePage", false, "", kBoardTitle},
    {"BoardColumnKeyWait", false, "x", kBoardHeading},
    {"BoardRowKeyWait", false, "xC", "\nC "},
};

class PipeEndTest : public ::testing::TestWithParam<PipeCase> {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
};

TEST_P(PipeEndTest, EndsWithStatus0AndTheTerminalAsItWas) {
  const PipeCase& c = GetParam();
  const std::string keys = "printf %s " + ShellQuote(c.keys) + " | ";
  TmuxSession session(c.show ? ShowThenMark(keys) : BoardThenMark(keys),
                      c.show ? ShowOptions() : BoardOptions());
  // The show's last wait comes after the tune's five seconds and the
  // caption's and the cascade's nine.
  EXPECT_EQ(session.WaitForExit(milliseconds(40000)), 0) << c.name;
  // The page stays, scrolled up a line so that the shell's mark comes below it.
  const std::string page = session.CaptureWithHistory(1);
  EXPECT_NE(page.find(c.shows), std::string::npos) << page;
  if (std::string(c.name) == "ShowFinalKeyWait") {
    const std::vector<std::string> wanted = TitlePageRows(TitlePageFixturePath());
    const std::vector<std::string> shown = RowsOf(page, 25);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(shown[row - 1], wanted[row - 1]) << "row " << row;
    }
  }
  ExpectTerminalGivenBack(session, c.name);
}

INSTANTIATE_TEST_SUITE_P(EveryKeyWait, PipeEndTest, ::testing::ValuesIn(kPipeCases),
                         [](const ::testing::TestParamInfo<PipeCase>& info) {
                           return std::string(info.param.name);
                         });

// A program on a pseudo-terminal of its own whose other side the test
// holds. It is not the program's controlling terminal, so closing the other
// side ends its input without the hang-up signal that a controlling
// terminal would send.
class PtyProgram {
 public:
  PtyProgram(const char* program, const std::string& directory) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      return;
    }
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &size);
    const std::string slave = ptsname(master_);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);  // or the other side stays open in the program
      setsid();
      const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
      const int null_fd = open("/dev/null", O_WRONLY);
      dup2(fd, STDIN_FILENO);
      dup2(fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
      close(fd);
      close(null_fd);
      if (chdir(directory.c_str()) != 0) {
        _exit(126);
      }
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      setenv("HAIRYLARK_AUDIO", "off", 1);
      setenv("HAIRYLARK_PACE", "off", 1);
      setenv("HAIRYLARK_BLINK", "off", 1);
      execl(program, program, nullptr);
      _exit(127);
    }
  }
  ~PtyProgram() {
    if (pid_ > 0 && status_ == -1) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    CloseTerminal();
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Reads what the program wrote until the text is in it; false after five
  // seconds.
  bool WaitForOutput(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline || !ReadSome(100)) {
        return output_.find(text) != std::string::npos;
      }
    }
    return true;
  }
  // Reads until the program has written more than it had.
  bool WaitForMoreOutput() {
    const std::size_t had = output_.size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output_.size() == had && std::chrono::steady_clock::now() < deadline) {
      ReadSome(100);
    }
    return output_.size() > had;
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  void CloseTerminal() {
    if (master_ >= 0) {
      close(master_);
      master_ = -1;
    }
  }
  // The exit status (128 + n after a death by signal n), -1 after five seconds.
  int WaitForExit() {
    for (int poll = 0; poll < 250 && status_ == -1; ++poll) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else {
        std::this_thread::sleep_for(milliseconds(20));
      }
    }
    return status_;
  }
  bool Started() const { return pid_ > 0; }

 private:
  // False when nothing more can come.
  bool ReadSome(int wait_ms) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, wait_ms) <= 0) {
      return true;
    }
    char bytes[4096];
    const ssize_t count = read(master_, bytes, sizeof bytes);
    if (count <= 0) {
      return false;
    }
    // NUL ends a text run and shows as nothing.
    for (ssize_t at = 0; at < count; ++at) {
      if (bytes[at] != '\0') {
        output_.push_back(bytes[at]);
      }
    }
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
};

struct TerminalCase {
  const char* name;
  bool show;
  bool with_picture;
  const char* first_shows;  // in the output before the keys are typed
  const char* keys;         // each typed once the output before it has come
};

// Names the case in the test list.
void PrintTo(const TerminalCase& c, std::ostream* out) {
  *out << c.name;
}

const TerminalCase kTerminalCases[] = {
    {"ShowFirstPage", true, true, "CONCEPT", ""},
    {"ShowSecondPage", true, true, "CONCEPT", "a"},
    {"BoardTitlePage", false, true, "Flipsie", ""},
    {"BoardColumnKeyWait", false, true, "Flipsie", "x"},
    {"BoardRowKeyWait", false, true, "Flipsie", "xC"},
    {"BoardClosingPrompt", false, false, "Flipsie", "x"},
};

class TerminalInputEndTest : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalInputEndTest, EndsWithStatus0) {
  const TerminalCase& c = GetParam();
  const TempDirectory empty(std::string("input-end-") + c.name);
  const std::string directory = c.with_picture
                                    ? std::filesystem::path(FLIPSIE_PATH).parent_path().string()
                                    : empty.path().string();
  PtyProgram program(c.show ? HAIRYLAR_PATH : FLIPSIE_PATH, directory);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.WaitForOutput(c.first_shows));
  for (const char* key = c.keys; *key != '\0'; ++key) {
    program.Type(std::string(1, *key));
    ASSERT_TRUE(program.WaitForMoreOutput()) << "key " << *key;
  }
  if (!c.with_picture) {
    ASSERT_TRUE(program.WaitForOutput("return to system"));
  }
  program.CloseTerminal();
  EXPECT_EQ(program.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryKeyWait, TerminalInputEndTest, ::testing::ValuesIn(kTerminalCases),
                         [](const ::testing::TestParamInfo<TerminalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace hairylark::testing
