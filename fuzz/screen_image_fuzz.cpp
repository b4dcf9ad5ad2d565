// Screen image files of arbitrary contents: ReadScreenImage hands over
// exactly the data bytes that belong in the cell buffer, at their
// addresses, and fails exactly when the file is shorter than its head
// says; LoadScreenImage changes exactly those bytes of the screen.
//
// The bytes go to a file in a folder of its own (on tmpfs where there is
// one). The mark byte, which the load never examines, picks the case of
// the file's name, so that the case-forgiving lookup is fuzzed too.

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/screen_image.h"
#include "fuzz/fuzz_check.h"
#include "hairylark/simulated.h"

namespace {

using hairylark::kScreenBytes;
using hairylark::board::kColourTextSegment;
using hairylark::board::ScreenImageHeader;

constexpr const char* kAskedName = "GAMEGRID.FIG";

// The folder the inputs are written to, for the life of the fuzzing
// process (libFuzzer's entry function has nowhere else to keep it).
class Folder {
 public:
  Folder() {
    const char* shm = "/dev/shm";
    std::string base =
        access(shm, W_OK) == 0 ? shm : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/hairylark-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Writes the file under one name and removes it under the other.
  std::string Write(const unsigned char* data, std::size_t size, bool lower_case) {
    const std::filesystem::path written = path_ / (lower_case ? "gamegrid.fig" : kAskedName);
    std::filesystem::remove(path_ / (lower_case ? kAskedName : "gamegrid.fig"));
    std::ofstream file(written, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    file.close();
    FUZZ_CHECK(file.good());
    return (path_ / kAskedName).string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  static Folder folder;
  const bool lower_case = size > 0 && (data[0] & 1) != 0;
  const std::string path = folder.Write(data, size, lower_case);

  // What the file says, worked out here from its bytes alone.
  const bool has_head = size >= ScreenImageHeader::kSize;
  const auto word = [&](std::size_t at) { return data[at] | (data[at + 1] << 8); };
  const int segment = has_head ? word(1) : 0;
  const int offset = has_head ? word(3) : 0;
  const std::size_t length = has_head ? static_cast<std::size_t>(word(5)) : 0;
  const std::size_t arrived = has_head ? std::min(length, size - ScreenImageHeader::kSize) : 0;
  const bool lands = segment == kColourTextSegment && offset < kScreenBytes;
  const std::size_t landing =
      lands ? std::min(arrived, static_cast<std::size_t>(kScreenBytes - offset)) : 0;

  // The bytes handed over must be the data bytes that land, in order.
  std::vector<unsigned char> stored;
  const hairylark::board::ScreenImageRead read =
      hairylark::board::ReadScreenImage(path, [&](int address, std::string_view bytes) {
        FUZZ_CHECK(!bytes.empty());
        FUZZ_CHECK(address == offset + static_cast<int>(stored.size()));
        FUZZ_CHECK(address >= 0 && address + static_cast<int>(bytes.size()) <= kScreenBytes);
        stored.insert(stored.end(), bytes.begin(), bytes.end());
      });
  FUZZ_CHECK(stored.size() == landing);
  FUZZ_CHECK(std::equal(stored.begin(), stored.end(), data + ScreenImageHeader::kSize));

  using hairylark::ErrorCode;
  using hairylark::board::LoadStep;
  if (!has_head) {
    FUZZ_CHECK(!read.header);
    FUZZ_CHECK(read.failure && read.failure->code == ErrorCode::kBadFileMode &&
               read.failure->step == LoadStep::kHead);
  } else {
    FUZZ_CHECK(read.header && read.header->segment == segment && read.header->offset == offset &&
               read.header->length == length);
    if (arrived < length) {
      FUZZ_CHECK(read.failure && read.failure->code == ErrorCode::kBadFileMode &&
                 read.failure->step == LoadStep::kData);
    } else {
      FUZZ_CHECK(!read.failure);
    }
  }

  // Into a console: those bytes change, and nothing else does.
  hairylark::SimulatedMachine machine;
  std::array<std::uint8_t, kScreenBytes> before{};
  for (int address = 0; address < kScreenBytes; ++address) {
    before[static_cast<std::size_t>(address)] = machine.console.screen().Byte(address);
  }
  const auto failure = hairylark::board::LoadScreenImage(machine.console, path);
  FUZZ_CHECK(failure == read.failure);
  for (int address = 0; address < kScreenBytes; ++address) {
    const auto index = static_cast<std::size_t>(address - offset);
    const bool written = address >= offset && index < landing;
    const std::uint8_t expected = written ? data[ScreenImageHeader::kSize + index]
                                          : before[static_cast<std::size_t>(address)];
    FUZZ_CHECK(machine.console.screen().Byte(address) == expected);
  }
  return 0;
}
