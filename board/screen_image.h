#pragma once
// Screen image files: a 7-byte head, then bytes saved from the PC's memory,
// copied into the cell buffer by LoadScreenImage.
//
// Head: mark (1 byte, 0xFD, never examined), segment, offset, length (each a
// 16-bit word, least significant byte first). Data byte k belongs at
// address offset + k of the segment. Only segment 0xB800, addresses 0-3999,
// is the cell buffer; data bytes meant for anywhere else are read but
// skipped, so an image never writes outside the 4000 bytes of the screen.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hairylark/console.h"
#include "hairylark/errors.h"

namespace hairylark::board {

inline constexpr std::uint8_t kScreenImageMark = 0xFD;
inline constexpr std::uint16_t kColourTextSegment = 0xB800;

struct ScreenImageHeader {
  static constexpr std::size_t kSize = 7;

  std::uint8_t mark = kScreenImageMark;
  std::uint16_t segment = kColourTextSegment;
  std::uint16_t offset = 0;
  std::uint16_t length = 0;

  static ScreenImageHeader Decode(std::span<const std::uint8_t, kSize> bytes);
  std::array<std::uint8_t, kSize> Encode() const;

  friend bool operator==(const ScreenImageHeader&, const ScreenImageHeader&) = default;
};

// The data bytes of an image that land in the cell buffer: the first count
// data bytes go to the screen addresses from address on; count is 0 when
// none do. (The offset is never negative, so the bytes that land are
// always the first ones.)
struct CellBufferRun {
  int address = 0;
  std::size_t count = 0;

  friend bool operator==(const CellBufferRun&, const CellBufferRun&) = default;
};

CellBufferRun RunInCellBuffer(const ScreenImageHeader& header);

// The step of the load that failed: its number also names it in the fatal
// error report's address.
enum class LoadStep : std::uint8_t { kOpen = 1, kHead = 2, kData = 3 };

struct LoadFailure {
  ErrorCode code = ErrorCode::kFileNotFound;
  LoadStep step = LoadStep::kOpen;

  friend bool operator==(const LoadFailure&, const LoadFailure&) = default;
};

// Receives the bytes that belong in the cell buffer, as they arrive.
using ScreenBytesStore = std::function<void(int address, std::string_view bytes)>;

struct ScreenImageRead {
  std::optional<ScreenImageHeader> header;  // once the whole head has been read
  std::optional<LoadFailure> failure;
  // The open failed because there is no such file: neither the name nor
  // the name in another case, or no such directory.
  bool no_such_file = false;
};

// Opens the file at path (a name without a directory part is looked up in
// the current directory) for reading while other programs may read it but
// not write it, reads it and hands store every data byte that belongs in
// the cell buffer, in file order, with addresses 0-3999 only. The file is
// closed before this returns, on every path.
//
// The name is matched exactly first; when no such file exists, a file in
// the same directory whose name matches ignoring the case of ASCII letters
// is taken, as the PC's file names were not case sensitive. Of several such
// files, the one whose name comes first in byte order.
ScreenImageRead ReadScreenImage(const std::string& path, const ScreenBytesStore& store);

// The store that writes into the console's cell buffer, shown at once.
ScreenBytesStore IntoCellBuffer(Console& console);

// ReadScreenImage into the console's cell buffer. Changes neither the
// cursor nor the colours; on a failure, the cells that bytes had already
// reached keep them.
std::optional<LoadFailure> LoadScreenImage(Console& console, const std::string& path);

}  // namespace hairylark::board
