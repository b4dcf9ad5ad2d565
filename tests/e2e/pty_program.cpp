/*
 * Runs a program as a forked child on the slave side of a pseudo-terminal and keeps the master
 * side for the test. Bytes from the program enter through ReadSome, which appends them to output_;
 * the two output waits call it in a loop until their condition or a deadline is met. WaitForExit
 * reaps the child and stores its status, which the destructor checks to decide whether a child is
 * still there to kill.
 */
#include "tests/e2e/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace hairylark::testing {

using std::chrono::milliseconds;

PtyProgram::PtyProgram(const char* program, const std::string& directory,
                       const std::map<std::string, std::string>& environment) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  // On failure pid_ stays -1, so Started() is false.
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    return;
  }
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  // Set before the fork, so the program finds this size at its first query.
  ioctl(master_, TIOCSWINSZ, &size);
  const std::string slave = ptsname(master_);
  pid_ = fork();
  if (pid_ == 0) {
    close(master_);  // or the other side stays open in the program
    // Leaves the test's session and its controlling terminal; O_NOCTTY below keeps the slave from
    // becoming the new one.
    setsid();
    const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(fd, STDIN_FILENO);
    dup2(fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    close(fd);
    close(null_fd);
    if (chdir(directory.c_str()) != 0) {
      // _exit skips the exit handlers and buffered output copied from the test process.
      _exit(126);
    }
    for (const char* name : {"HAIRYLARK_COLOUR", "HAIRYLARK_COLOR", "NO_COLOR", "COLORTERM",
                             "XTERM_VERSION", "VTE_VERSION", "KONSOLE_VERSION", "KITTY_WINDOW_ID",
                             "WT_SESSION", "TERM_PROGRAM", "TMUX", "STY"}) {
      unsetenv(name);
    }
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("HAIRYLARK_AUDIO", "off", 1);
    setenv("HAIRYLARK_PACE", "off", 1);
    setenv("HAIRYLARK_BLINK", "off", 1);
    for (const auto& [name, value] : environment) {
      setenv(name.c_str(), value.c_str(), 1);
    }
    execl(program, program, nullptr);
    _exit(127);
  }
}

PtyProgram::~PtyProgram() {
  // A status other than -1 means the child was reaped, and its pid may by now belong to another
  // process.
  if (pid_ > 0 && status_ == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  CloseTerminal();
}

bool PtyProgram::WaitForOutput(const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Searches everything since the start, so text that came earlier matches at once.
  while (output_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline || !ReadSome(100)) {
      return output_.find(text) != std::string::npos;
    }
  }
  return true;
}

bool PtyProgram::WaitForMoreOutput() {
  const std::size_t had = output_.size();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (output_.size() == had && std::chrono::steady_clock::now() < deadline) {
    ReadSome(100);
  }
  return output_.size() > had;
}

void PtyProgram::Type(const std::string& keys) {
  EXPECT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void PtyProgram::CloseTerminal() {
  if (master_ >= 0) {
    close(master_);
    master_ = -1;
  }
}

int PtyProgram::WaitForExit() {
  // 250 polls of 20 ms make the five seconds.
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

bool PtyProgram::ReadSome(int wait_ms) {
  pollfd ready{master_, POLLIN, 0};
  // A timeout means nothing yet, not the end.
  if (poll(&ready, 1, wait_ms) <= 0) {
    return true;
  }
  char bytes[4096];
  const ssize_t count = read(master_, bytes, sizeof bytes);
  if (count <= 0) {
    return false;
  }
  for (ssize_t at = 0; at < count; ++at) {
    if (bytes[at] != '\0') {
      output_.push_back(bytes[at]);
    }
  }
  return true;
}

}  // namespace hairylark::testing
