#pragma once
// A program run as a child process for a test: its standard input a pipe
// the test writes, its standard output captured, its standard error to a
// file or inherited, with extra environment variables and, when the test
// runs as root, optionally as `nobody`.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hairylark::testing {

struct ChildOptions {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::map<std::string, std::string> environment;
  bool capture_output = true;  // false: standard output goes to /dev/null
  std::string stderr_path;     // empty: inherited
  bool drop_rights = false;    // become `nobody` first when root
};

class ChildProcess {
 public:
  enum class Start { kRunning, kCouldNotDropRights, kCouldNotExec };

  explicit ChildProcess(const ChildOptions& options);
  // A child still running is killed and reaped.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Whether the program is running, known once its exec has happened (the
  // first call waits for that).
  Start Started();

  void Write(std::string_view bytes);
  void CloseInput();
  // Reads standard output until `done` holds for what has come so far, the
  // output ends or the timeout passes; true when `done` held.
  bool ReadUntil(const std::function<bool(const std::string&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(10'000));
  // Reads standard output to its end (or the timeout).
  const std::string& ReadToEnd(
      std::chrono::milliseconds timeout = std::chrono::milliseconds(10'000));
  const std::string& Output() const { return output_; }

  void Signal(int signal_number);
  // The exit status, 128 + n after a death by signal n.
  int Wait();

 private:
  pid_t pid_ = -1;
  int input_fd_ = -1;
  int output_fd_ = -1;
  int failure_fd_ = -1;
  std::string output_;
  bool output_ended_ = false;
  int status_ = -1;
  Start start_ = Start::kRunning;
  bool start_known_ = false;
};

// In a child process: becomes `nobody` when root (no change otherwise).
// False when the rights could not be dropped.
bool DropRootRights();

}  // namespace hairylark::testing
