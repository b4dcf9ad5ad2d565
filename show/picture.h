#pragma once
// The building blocks of the show's pictures: the CP437 bytes they are drawn
// with, and two ways of writing a row of them at compile time that keep the
// source looking like the picture.
//
// - As byte runs, the way a panel is described: Row({4 * kBlank, kFullBlock,
//   17 * kUpperHalf, kFullBlock, 4 * kBlank}); quoted text is plain ASCII.
// - As a block picture: BlockRow("▄██▀ ") maps the block characters
//   █ ▀ ▄ and the blank to the bytes 0xDB, 0xDF, 0xDC and 0x20.
//
// Both are consteval: a mistake in a table stops the build. PrintAt is how
// every picture is drawn.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "hairylark/console.h"

namespace hairylark::show {

// One CP437 byte of a picture.
struct Byte {
  char code = ' ';
};

inline constexpr Byte kBlank{'\x20'};
inline constexpr Byte kFullBlock{'\xDB'};
inline constexpr Byte kLowerHalf{'\xDC'};
inline constexpr Byte kUpperHalf{'\xDF'};
inline constexpr Byte kLightLine{'\xC4'};        // light horizontal line
inline constexpr Byte kLineBranchRight{'\xC3'};  // light vertical, branch to the right
inline constexpr Byte kLineBranchLeft{'\xB4'};   // light vertical, branch to the left
inline constexpr Byte kLightShade{'\xB0'};
inline constexpr Byte kMediumShade{'\xB1'};
inline constexpr Byte kDegreeSign{'\xF8'};

// n copies of one byte: written n * kBlank, as in "4 x 0x20".
struct ByteRun {
  int count = 0;
  Byte byte;
};

constexpr ByteRun operator*(int count, Byte byte) {
  return ByteRun{count, byte};
}

// A row of a picture, at most one screen row wide, held by value so that
// tables of rows need no other storage.
class PictureRow {
 public:
  static constexpr std::size_t kCapacity = 80;

  constexpr void Append(char byte) {
    if (size_ == kCapacity) {
      throw "a picture row is wider than the screen";  // stops the build
    }
    bytes_[size_++] = byte;
  }
  constexpr std::size_t Size() const { return size_; }
  constexpr std::string_view View() const { return std::string_view(bytes_.data(), size_); }
  constexpr operator std::string_view() const { return View(); }  // NOLINT: a row is its text

 private:
  std::array<char, kCapacity> bytes_{};
  std::size_t size_ = 0;
};

// One piece of a row: a run of one byte, ASCII text or a named piece of
// picture.
class Run {
 public:
  constexpr Run(Byte byte) : byte_(byte), count_(1) {}                // NOLINT: reads as a byte
  constexpr Run(ByteRun run) : byte_(run.byte), count_(run.count) {}  // NOLINT: reads as a run
  constexpr Run(const char* text) : text_(text) {}                    // NOLINT: reads as text
  constexpr Run(const PictureRow& row) : text_(row.View()) {}         // NOLINT: a named piece

  template <typename Out>
  constexpr void AppendTo(Out& out) const {
    for (int copy = 0; copy < count_; ++copy) {
      out.Append(byte_.code);
    }
    for (const char ch : text_) {
      out.Append(ch);
    }
  }

 private:
  Byte byte_{};
  int count_ = 0;
  std::string_view text_{};
};

consteval PictureRow Row(std::initializer_list<Run> runs) {
  PictureRow row;
  for (const Run& run : runs) {
    run.AppendTo(row);
  }
  return row;
}

// A row drawn with the block characters █ ▀ ▄ and blanks, as UTF-8 source
// text. Anything else stops the build.
consteval PictureRow BlockRow(std::string_view picture) {
  // █ U+2588, ▀ U+2580, ▄ U+2584 are E2 96 88, E2 96 80, E2 96 84 in UTF-8.
  PictureRow row;
  for (std::size_t at = 0; at < picture.size();) {
    if (picture[at] == ' ') {
      row.Append(kBlank.code);
      ++at;
      continue;
    }
    if (at + 2 >= picture.size() || picture[at] != '\xE2' || picture[at + 1] != '\x96') {
      throw "a block picture holds only blanks and full, upper and lower blocks";
    }
    switch (picture[at + 2]) {
      case '\x88':
        row.Append(kFullBlock.code);
        break;
      case '\x80':
        row.Append(kUpperHalf.code);
        break;
      case '\x84':
        row.Append(kLowerHalf.code);
        break;
      default:
        throw "a block picture holds only blanks and full, upper and lower blocks";
    }
    at += 3;
  }
  return row;
}

// Every drawing step: the cursor, hidden, to its place, then one string.
inline void PrintAt(Console& console, int row, int column, std::string_view text) {
  console.Locate(row, column, 0);
  console.PrintLine(text);
}

}  // namespace hairylark::show
