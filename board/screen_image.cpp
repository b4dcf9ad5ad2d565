#include "board/screen_image.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>
#include <variant>
#include <vector>

#include "hairylark/screen.h"

namespace hairylark::board {

namespace {

constexpr std::size_t kReadChunk = 4096;

#ifdef O_PATH
constexpr int kDirectoryOpenFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

#ifdef F_OFD_SETLK
constexpr int kSetRecordLock = F_OFD_SETLK;
#else
constexpr int kSetRecordLock = F_SETLK;
#endif

// The one owner of an open file descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }

  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// Why an open was refused: the program's code, and the system's errno.
struct Refusal {
  ErrorCode code = ErrorCode::kFileNotFound;
  int error = 0;
};

using OpenResult = std::variant<FileDescriptor, Refusal>;

// What a refused open of the file itself means to the program.
ErrorCode FileOpenError(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EISDIR:
      return ErrorCode::kPathFileAccessError;
    case EAGAIN:  // a conflicting lease
      return ErrorCode::kPermissionDenied;
    case ENOTDIR:
      return ErrorCode::kPathNotFound;
    default:
      return ErrorCode::kFileNotFound;
  }
}

// The directory the name is looked up in, or why it cannot be used. A
// directory that has been removed (the current one can be) has no links
// left and counts as missing.
OpenResult OpenDirectory(const std::filesystem::path& directory) {
  const std::string name = directory.empty() ? std::string(".") : directory.string();
  FileDescriptor fd(open(name.c_str(), kDirectoryOpenFlags));
  if (fd.get() < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      return Refusal{ErrorCode::kPathNotFound, error};
    }
    return Refusal{error == EACCES ? ErrorCode::kPathFileAccessError : ErrorCode::kFileNotFound,
                   error};
  }
  struct stat status {};
  if (fstat(fd.get(), &status) == 0 && status.st_nlink == 0) {
    return Refusal{ErrorCode::kPathNotFound, ENOENT};
  }
  return fd;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char ch) {
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The entry of the directory whose name matches `name` ignoring ASCII case,
// the first in byte order if several do; nullopt if none does or the
// directory cannot be listed.
std::optional<std::string> FindIgnoringCase(int directory_fd, std::string_view name) {
  const int list_fd = openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) {
    return std::nullopt;
  }
  DIR* listing = fdopendir(list_fd);  // owns list_fd from here on
  if (listing == nullptr) {
    close(list_fd);
    return std::nullopt;
  }
  std::optional<std::string> found;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view candidate(entry->d_name);
    if (EqualIgnoringAsciiCase(candidate, name) && (!found || candidate < *found)) {
      found = std::string(candidate);
    }
  }
  closedir(listing);
  return found;
}

// Shared locks of both kinds Linux keeps apart, flock and (open file
// description) record locks, taken without waiting: a writer holding an
// exclusive lock of either kind refuses the load, and while we hold them
// neither kind of writer gets one. A file system without locks is read
// unlocked, as the PC read files when no file sharing was loaded.
std::optional<ErrorCode> LockShared(int fd) {
  if (flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return ErrorCode::kPermissionDenied;
  }
  struct flock range {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;  // the whole file, however long it grows
  if (fcntl(fd, kSetRecordLock, &range) != 0 && (errno == EACCES || errno == EAGAIN)) {
    return ErrorCode::kPermissionDenied;
  }
  return std::nullopt;
}

OpenResult OpenFileIn(int directory_fd, const std::string& name) {
  // Without O_NONBLOCK a FIFO of that name would hold the open for ever.
  FileDescriptor fd(
      openat(directory_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) {
    const int error = errno;
    return Refusal{FileOpenError(error), error};
  }
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) {
    const int error = errno;
    return Refusal{ErrorCode::kFileNotFound, error};
  }
  if (!S_ISREG(status.st_mode)) {
    // a directory, device, FIFO or socket
    return Refusal{ErrorCode::kPathFileAccessError, S_ISDIR(status.st_mode) ? EISDIR : EINVAL};
  }
  if (const std::optional<ErrorCode> conflict = LockShared(fd.get())) {
    return Refusal{*conflict, EWOULDBLOCK};
  }
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags >= 0) {
    fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  }
  return fd;
}

OpenResult OpenForSharedReading(const std::string& path) {
  const std::filesystem::path full(path);
  OpenResult directory = OpenDirectory(full.parent_path());
  if (std::holds_alternative<Refusal>(directory)) {
    return directory;
  }
  const int directory_fd = std::get<FileDescriptor>(directory).get();
  const std::string name = full.filename().string();
  OpenResult file = OpenFileIn(directory_fd, name);
  const Refusal* refusal = std::get_if<Refusal>(&file);
  if (refusal != nullptr && refusal->error == ENOENT) {
    if (const std::optional<std::string> other = FindIgnoringCase(directory_fd, name)) {
      return OpenFileIn(directory_fd, *other);
    }
  }
  return file;
}

// Reads up to size bytes; fewer only at the end of the file. -1 on an error.
ssize_t ReadFully(int fd, std::uint8_t* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, buffer + done, size - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return -1;
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

ScreenImageHeader ScreenImageHeader::Decode(std::span<const std::uint8_t, kSize> bytes) {
  const auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
  };
  return ScreenImageHeader{bytes[0], word(1), word(3), word(5)};
}

std::array<std::uint8_t, ScreenImageHeader::kSize> ScreenImageHeader::Encode() const {
  const auto low = [](std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); };
  const auto high = [](std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); };
  return {mark, low(segment), high(segment), low(offset), high(offset), low(length), high(length)};
}

CellBufferRun RunInCellBuffer(const ScreenImageHeader& header) {
  if (header.segment != kColourTextSegment || header.offset >= kScreenBytes) {
    return CellBufferRun{};
  }
  const auto room = static_cast<std::size_t>(kScreenBytes - header.offset);
  return CellBufferRun{header.offset, std::min<std::size_t>(header.length, room)};
}

ScreenImageRead ReadScreenImage(const std::string& path, const ScreenBytesStore& store) {
  ScreenImageRead result;
  OpenResult opened = OpenForSharedReading(path);
  if (const Refusal* refusal = std::get_if<Refusal>(&opened)) {
    result.failure = LoadFailure{refusal->code, LoadStep::kOpen};
    result.no_such_file = refusal->error == ENOENT || refusal->error == ENOTDIR;
    return result;
  }
  const FileDescriptor file = std::move(std::get<FileDescriptor>(opened));

  std::array<std::uint8_t, ScreenImageHeader::kSize> head{};
  if (ReadFully(file.get(), head.data(), head.size()) != static_cast<ssize_t>(head.size())) {
    result.failure = LoadFailure{ErrorCode::kBadFileMode, LoadStep::kHead};
    return result;
  }
  const ScreenImageHeader header = ScreenImageHeader::Decode(head);
  result.header = header;

  const CellBufferRun run = RunInCellBuffer(header);
  std::vector<std::uint8_t> chunk(kReadChunk);
  std::size_t done = 0;
  while (done < header.length) {
    const std::size_t wanted = std::min<std::size_t>(kReadChunk, header.length - done);
    const ssize_t got = ReadFully(file.get(), chunk.data(), wanted);
    const std::size_t arrived = got > 0 ? static_cast<std::size_t>(got) : 0;
    // The part of this chunk that falls into the cell buffer, if any.
    const std::size_t to = std::min(done + arrived, run.count);
    if (done < to) {
      store(run.address + static_cast<int>(done),
            std::string_view(reinterpret_cast<const char*>(chunk.data()), to - done));
    }
    done += arrived;
    if (arrived < wanted) {
      result.failure = LoadFailure{ErrorCode::kBadFileMode, LoadStep::kData};
      return result;
    }
  }
  return result;
}

ScreenBytesStore IntoCellBuffer(Console& console) {
  return
      [&console](int address, std::string_view bytes) { console.StoreScreenBytes(address, bytes); };
}

std::optional<LoadFailure> LoadScreenImage(Console& console, const std::string& path) {
  return ReadScreenImage(path, IntoCellBuffer(console)).failure;
}

}  // namespace hairylark::board
