/*
 * Runs a program between three pipes: one feeds its standard input, one collects its standard
 * output, and one tells the parent whether exec happened. The constructor forks and keeps the
 * parent's ends; Started() reads the third pipe, ReadUntil() gathers output, and Wait() stores the
 * exit status, which Signal() and the destructor check before they touch the pid.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace hairylark::testing {

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

void Check(bool ok, const std::string& what) {
  if (!ok) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
  }
}

// In the child: tells the parent why it gave up, then ends.
[[noreturn]] void GiveUp(int failure_fd, char why) {
  [[maybe_unused]] const ssize_t told = write(failure_fd, &why, 1);  // nothing more to do if not
  // _exit skips the exit handlers and buffered output copied from the parent, which would
  // otherwise run or be written twice.
  _exit(127);
}

// Setting -1 makes a second call do nothing, so the destructor cannot close a number that has
// since been given to another file.
void CloseIfOpen(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

}  // namespace

bool DropRootRights() {
  if (geteuid() != 0) {
    return true;
  }
  // The groups go first, because after setuid the process no longer has the right to change them.
  return setgroups(0, nullptr) == 0 && setgid(kNoGroup) == 0 && setuid(kNobody) == 0 &&
         geteuid() == kNobody;
}

ChildProcess::ChildProcess(const ChildOptions& options) {
  int to_child[2];
  int from_child[2];
  int failure[2];
  // Close-on-exec keeps the program from inheriting the pipe ends themselves; with a copy of its
  // own input's write end it would never see end of file. The copies dup2 makes lack the flag and
  // stay open.
  Check(pipe2(to_child, O_CLOEXEC) == 0 && pipe2(from_child, O_CLOEXEC) == 0 &&
            pipe2(failure, O_CLOEXEC) == 0,
        "pipe");
  pid_ = fork();
  Check(pid_ >= 0, "fork");
  if (pid_ == 0) {
    dup2(to_child[0], STDIN_FILENO);
    if (options.capture_output) {
      dup2(from_child[1], STDOUT_FILENO);
    } else {
      const int null_fd = open("/dev/null", O_WRONLY);
      dup2(null_fd, STDOUT_FILENO);
    }
    if (!options.stderr_path.empty()) {
      const int error_fd = open(options.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(error_fd, STDERR_FILENO);
    }
    for (const auto& [name, value] : options.environment) {
      setenv(name.c_str(), value.c_str(), 1);
    }
    // By now the error file is open, so its path need only be writable with the original rights.
    if (options.drop_rights && !DropRootRights()) {
      GiveUp(failure[1], 'N');
    }
    std::vector<char*> args;
    for (const std::string& arg : options.argv) {
      args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    execv(args[0], args.data());
    GiveUp(failure[1], 'E');
  }
  // With the child's ends still open here, neither its output nor the failure pipe would ever
  // reach end of file, and Started() would block.
  close(to_child[0]);
  close(from_child[1]);
  close(failure[1]);
  input_fd_ = to_child[1];
  output_fd_ = from_child[0];
  failure_fd_ = failure[0];
}

ChildProcess::~ChildProcess() {
  if (status_ == -1) {
    kill(pid_, SIGKILL);
    Wait();
  }
  CloseIfOpen(input_fd_);
  CloseIfOpen(output_fd_);
  CloseIfOpen(failure_fd_);
}

ChildProcess::Start ChildProcess::Started() {
  if (!start_known_) {
    // The failure pipe closes on exec, or carries the reason it failed.
    char why = 0;
    ssize_t got = 0;
    while ((got = read(failure_fd_, &why, 1)) < 0 && errno == EINTR) {
    }
    start_ = got == 1 ? (why == 'N' ? Start::kCouldNotDropRights : Start::kCouldNotExec)
                      : Start::kRunning;
    start_known_ = true;
    CloseIfOpen(failure_fd_);
  }
  return start_;
}

void ChildProcess::Write(std::string_view bytes) {
  while (!bytes.empty() && input_fd_ >= 0) {
    const ssize_t wrote = write(input_fd_, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      return;  // the child has stopped reading; the test sees what follows
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

void ChildProcess::CloseInput() {
  CloseIfOpen(input_fd_);
}

bool ChildProcess::ReadUntil(const std::function<bool(const std::string&)>& done,
                             std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Tested before any read, so text left from an earlier call counts, and once more after the
  // output has ended.
  while (!done(output_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (output_ended_ || output_fd_ < 0 || left.count() <= 0) {
      return false;
    }
    pollfd ready{output_fd_, POLLIN, 0};
    const int result = poll(&ready, 1, static_cast<int>(left.count()));
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result <= 0) {
      return false;
    }
    std::array<char, 4096> bytes{};
    const ssize_t count = read(output_fd_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      output_ended_ = true;
    } else {
      output_.append(bytes.data(), static_cast<std::size_t>(count));
    }
  }
  return true;
}

const std::string& ChildProcess::ReadToEnd(std::chrono::milliseconds timeout) {
  ReadUntil([](const std::string&) { return false; }, timeout);
  return output_;
}

void ChildProcess::Signal(int signal_number) {
  if (status_ == -1) {
    kill(pid_, signal_number);
  }
}

int ChildProcess::Wait() {
  if (status_ != -1) {
    return status_;
  }
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit status is 0 to 255 and SIGKILL (9) gives 137, so a reaped child never has the -1 that
  // marks one not yet waited for.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

}  // namespace hairylark::testing
