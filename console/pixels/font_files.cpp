// Font files of the system's font packages, read and inflated (zlib).

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "hairylark/font.h"

namespace hairylark {

namespace {

// Lets unique_ptr close the file on each way out of ReadInflated.
struct GzClose {
  void operator()(gzFile file) const { gzclose(file); }
};

// The whole file, inflated when it is gzip-compressed.
std::optional<std::vector<std::uint8_t>> ReadInflated(const std::string& path,
                                                      std::string& problem) {
  const std::unique_ptr<gzFile_s, GzClose> file(gzopen(path.c_str(), "rb"));
  if (!file) {
    problem = std::string("cannot be opened (") + std::strerror(errno) + ")";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> chunk{};
  for (;;) {
    const int got = gzread(file.get(), chunk.data(), static_cast<unsigned>(chunk.size()));
    if (got < 0) {
      problem = "cannot be read";
      return std::nullopt;
    }
    if (got == 0) {
      return bytes;
    }
    // gzread may fill only part of chunk, so just the bytes it got are added.
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
}

}  // namespace

// On failure problem becomes the path and the reason, such as "a.psf is cut short"; on success it
// is left alone.
std::optional<Font> LoadFontFile(const std::string& path, std::string& problem) {
  std::string why;
  std::optional<Font> font;
  if (const auto bytes = ReadInflated(path, why)) {
    font = ParseFont(*bytes, why);
  }
  if (!font) {
    problem = path + " " + why;
  }
  return font;
}

// Failures are joined with "; " and dropped once a file loads. An empty list gives no font and an
// empty problem.
std::optional<Font> LoadFirstFont(std::span<const std::string> paths, std::string& problem) {
  problem.clear();
  for (const std::string& path : paths) {
    std::string why;
    if (auto font = LoadFontFile(path, why)) {
      problem.clear();
      return font;
    }
    problem += (problem.empty() ? "" : "; ") + why;
  }
  return std::nullopt;
}

std::optional<Font> LoadPcFont(std::string& problem) {
  // The order matters: Unifont is opened only when the first file fails to load.
  const std::string paths[] = {kConsoleDataFontPath, kUnifontHexPath};
  return LoadFirstFont(paths, problem);
}

}  // namespace hairylark
