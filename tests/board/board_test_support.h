#pragma once
// Real files, directories, locks and processes for the board's tests.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/screen_image.h"
#include "hairylark/screen.h"

namespace hairylark::testing {

// A fresh directory that is the current directory for the object's life;
// the previous one is current again afterwards and the directory is gone.
class CaseDirectory {
 public:
  CaseDirectory();
  ~CaseDirectory();
  CaseDirectory(const CaseDirectory&) = delete;
  CaseDirectory& operator=(const CaseDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Removes the directory while it is still the current one.
  void RemoveWhileCurrent();

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// A screen image file: the 7-byte head, then the data bytes.
std::string ScreenImageFile(const board::ScreenImageHeader& header, const std::string& data);
// count data bytes that differ from the cleared screen everywhere: cell n
// holds the code 'A' + n mod 26 and an attribute that changes with n.
std::string PatternBytes(std::size_t count, int seed = 0);

// Another process that holds a lock on a file until this object goes.
class LockHolder {
 public:
  enum class Kind { kFlockExclusive, kFlockShared, kRecordWrite, kRecordRead };
  LockHolder(const std::filesystem::path& file, Kind kind);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool Holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  int release_fd_ = -1;
  bool holding_ = false;
};

// Whether another process can take an exclusive lock of each kind on the
// file at once (without waiting): {flock, record lock}.
std::pair<bool, bool> OthersCanLockExclusively(const std::filesystem::path& file);

struct ProcessResult {
  int exit_status = -1;  // 128 + n after a death by signal n
  std::string output;
};

// Runs the program with the bytes as its standard input (a pipe) and its
// standard output captured (a pipe), in the current directory.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input);

// Runs the body in a child process whose user is `nobody`, and hands back
// what the body returned; nullopt when the rights could not be dropped.
// Not root: runs the body in a child as it is.
std::optional<std::string> RunAsUnprivileged(const std::function<std::string()>& body);
// Execs the program as `nobody` (see RunAsUnprivileged), as RunProcess does;
// nullopt also when `nobody` may not run it.
std::optional<ProcessResult> RunProcessAsUnprivileged(const std::vector<std::string>& argv,
                                                      const std::string& input);

// Open file descriptors of this process.
int OpenDescriptorCount();

}  // namespace hairylark::testing
