/*
 * Gives the board's tests real directories, files, locks and second processes to work with. Code
 * that must run as another process goes through a bare fork whose answer comes back over a pipe,
 * while whole programs are started through ChildProcess. The lock helpers fork too, because record
 * locks of one process do not conflict with each other. In the parent a failed setup call throws
 * through Check; a forked child tells of failure by what it writes to its pipe, and leaves by
 * _exit.
 */
#include "tests/board/board_test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/child_process.h"

namespace hairylark::testing {

namespace {

constexpr int kMaxDescriptor = 1024;

// The reason in the message is whatever errno holds on entry, so the call belongs directly after
// the one it judges.
void Check(bool ok, const std::string& what) {
  if (!ok) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
  }
}

std::string ReadAll(int fd) {
  std::string text;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // End of file and a read error end the loop alike, and the caller gets what had arrived by
    // then.
    if (got <= 0) {
      return text;
    }
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    // Gives up without a word; the reader at the other end sees a shorter text.
    if (wrote <= 0) {
      return;
    }
    done += static_cast<std::size_t>(wrote);
  }
}

int WaitForChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  // Signal deaths follow the shell's numbering: a child killed by SIGKILL, signal 9, gives 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// Runs the body in a child process and hands back what it returned.
std::string InChild(const std::function<std::string()>& body) {
  int answer[2];
  Check(pipe(answer) == 0, "pipe");
  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    close(answer[0]);
    WriteAll(answer[1], body());
    // Unlike exit, _exit runs no atexit handlers and flushes no stdio buffers, which the child has
    // as copies of the test's own.
    _exit(0);
  }
  // With this copy of the write end open, ReadAll would never see the end of the pipe.
  close(answer[1]);
  // Read before waiting: a child whose answer is larger than the pipe's buffer could not exit
  // until someone reads.
  std::string result = ReadAll(answer[0]);
  close(answer[0]);
  WaitForChild(pid);
  return result;
}

// Execs argv with input on its standard input; the child drops its rights
// first when asked. nullopt when it could not.
std::optional<ProcessResult> Spawn(const std::vector<std::string>& argv, const std::string& input,
                                   bool drop_rights) {
  ChildOptions options;
  options.argv = argv;
  options.drop_rights = drop_rights;
  ChildProcess child(options);
  const ChildProcess::Start start = child.Started();
  // Without root's rights the program's own path may be closed too.
  if (start == ChildProcess::Start::kCouldNotDropRights ||
      (drop_rights && start == ChildProcess::Start::kCouldNotExec)) {
    return std::nullopt;
  }
  Check(start == ChildProcess::Start::kRunning, "exec " + argv[0]);
  child.Write(input);
  // Gives the program end of file, which one that reads its whole input needs before it can
  // finish.
  child.CloseInput();
  ProcessResult result;
  result.output = child.ReadToEnd(std::chrono::seconds(60));
  result.exit_status = child.Wait();
  return result;
}

}  // namespace

CaseDirectory::CaseDirectory() : previous_(std::filesystem::current_path()) {
  // mkdtemp writes over the six X's in place, so it needs this writable string, and path_ is taken
  // from it afterwards.
  std::string name = (std::filesystem::temp_directory_path() / "hairylark-board-XXXXXX").string();
  Check(mkdtemp(name.data()) != nullptr, "mkdtemp");
  path_ = name;
  // Others may look in, so that a test can run as another user here.
  std::filesystem::permissions(
      path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                 std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                 std::filesystem::perms::others_exec);
  std::filesystem::current_path(path_);
}

CaseDirectory::~CaseDirectory() {
  std::error_code ignored;
  // Moves out first, then deletes. The error_code forms keep the destructor from throwing, also
  // after RemoveWhileCurrent has already taken the directory.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void CaseDirectory::RemoveWhileCurrent() {
  std::filesystem::remove_all(path_);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  Check(static_cast<bool>(out), "write " + path.string());
}

// A file that cannot be opened reads as an empty string, just as an empty file does.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string ScreenImageFile(const board::ScreenImageHeader& header, const std::string& data) {
  std::string file;
  for (const std::uint8_t byte : header.Encode()) {
    file.push_back(static_cast<char>(byte));
  }
  return file + data;
}

std::string PatternBytes(std::size_t count, int seed) {
  std::string bytes;
  for (std::size_t k = 0; k < count; ++k) {
    // Two bytes make a cell. With seed 0 the bytes begin 'A' 0x10, 'B' 0x11; letters repeat after
    // 26 cells and attributes after 112, so a pair comes round again after 1456.
    const std::size_t cell = k / 2 + static_cast<std::size_t>(seed);
    // Codes A-Z, attributes 0x10-0x7F: never the cleared screen's 0x20 / 0x0F.
    bytes.push_back(static_cast<char>(k % 2 == 0 ? 'A' + cell % 26 : 0x10 + cell % 0x70));
  }
  return bytes;
}

LockHolder::LockHolder(const std::filesystem::path& file, Kind kind) {
  int ready[2];
  int release[2];
  Check(pipe(ready) == 0 && pipe(release) == 0, "pipe");
  pid_ = fork();
  Check(pid_ >= 0, "fork");
  if (pid_ == 0) {
    // Only the two pipe ends stay open here: a release pipe of another
    // holder kept open in this child would keep that holder waiting.
    for (int fd = 3; fd < kMaxDescriptor; ++fd) {
      if (fd != ready[1] && fd != release[0]) {
        close(fd);
      }
    }
    const bool write_lock = kind == Kind::kRecordWrite;
    // A record write lock needs a descriptor open for writing; the other kinds do with a read-only
    // one.
    const int fd = open(file.c_str(), write_lock ? O_RDWR : O_RDONLY);
    bool locked = false;
    if (fd >= 0) {
      if (kind == Kind::kFlockExclusive || kind == Kind::kFlockShared) {
        locked = flock(fd, (kind == Kind::kFlockExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
      } else {
        // Start and length stay zero, which covers the file to its end however far it grows.
        struct flock range {};
        range.l_type = write_lock ? F_WRLCK : F_RDLCK;
        range.l_whence = SEEK_SET;
        locked = fcntl(fd, F_SETLK, &range) == 0;  // a classic process-owned record lock
      }
    }
    const char answer = locked ? 'L' : 'F';
    // A parent that has gone asks nothing more.
    [[maybe_unused]] const ssize_t told = write(ready[1], &answer, 1);
    close(ready[1]);
    char ignored = 0;
    // Until the parent lets go.
    [[maybe_unused]] const ssize_t released = read(release[0], &ignored, 1);
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  release_fd_ = release[1];
  // An empty answer, from a child that died before it could write, also counts as not holding.
  holding_ = ReadAll(ready[0]) == "L";
  close(ready[0]);
}

LockHolder::~LockHolder() {
  // The child's read returns at this close and the child exits, which drops its lock. Waiting for
  // it means the lock is gone when the destructor returns.
  close(release_fd_);
  WaitForChild(pid_);
}

std::pair<bool, bool> OthersCanLockExclusively(const std::filesystem::path& file) {
  const std::string result = InChild([&file] {
    const int fd = open(file.c_str(), O_RDWR);
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    // Both locks are tried whatever the first gives, and both end with this child. A file that
    // cannot be opened gives "NN".
    return std::string{fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'Y' : 'N',
                       fd >= 0 && fcntl(fd, F_SETLK, &range) == 0 ? 'Y' : 'N'};
  });
  return {result.size() == 2 && result[0] == 'Y', result.size() == 2 && result[1] == 'Y'};
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input) {
  return *Spawn(argv, input, /*drop_rights=*/false);
}

std::optional<ProcessResult> RunProcessAsUnprivileged(const std::vector<std::string>& argv,
                                                      const std::string& input) {
  return Spawn(argv, input, /*drop_rights=*/true);
}

std::optional<std::string> RunAsUnprivileged(const std::function<std::string()>& body) {
  // The leading 'Y' tells a body that returned nothing ("Y") from rights that could not be dropped
  // ("N").
  const std::string result =
      InChild([&body] { return DropRootRights() ? std::string("Y").append(body()) : "N"; });
  if (result.empty() || result[0] != 'Y') {
    return std::nullopt;
  }
  return result.substr(1);
}

// Includes the descriptor the iteration itself has open on the directory, so compare two counts
// and do not read one as exact.
int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

}  // namespace hairylark::testing
