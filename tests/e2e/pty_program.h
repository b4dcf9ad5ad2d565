#pragma once
// A program on a pseudo-terminal of its own whose other side the test
// holds: the test reads every byte the program writes and types what the
// keyboard, or the terminal itself, would send. It is not the program's
// controlling terminal, so closing the other side ends its input without
// the hang-up signal that a controlling terminal would send.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>

namespace hairylark::testing {

class PtyProgram {
 public:
  // Runs the program in `directory` on an 80 x 25 terminal, with
  // TERM=xterm-256color, UTF-8, and no sound, pacing or blink, and none of
  // the variables by which other terminals say they have 24-bit colour:
  // then `environment`, which may change any of these.
  PtyProgram(const char* program, const std::string& directory,
             const std::map<std::string, std::string>& environment = {});
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Reads what the program wrote until the text is in it; false after five
  // seconds.
  bool WaitForOutput(const std::string& text);
  // Reads until the program has written more than it had.
  bool WaitForMoreOutput();
  void Type(const std::string& keys);
  void CloseTerminal();
  // The exit status (128 + n after a death by signal n), -1 after five seconds.
  int WaitForExit();
  bool Started() const { return pid_ > 0; }
  // What the program wrote so far, NULs left out: they end text runs and
  // show as nothing.
  const std::string& Output() const { return output_; }

 private:
  // False when nothing more can come.
  bool ReadSome(int wait_ms);

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
};

}  // namespace hairylark::testing
