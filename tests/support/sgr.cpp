/*
 * Reads colour and attribute sequences out of terminal text and works out the pen in force at a
 * given cell. PenAt() walks the screen to the cell's byte offset, PenBefore() replays the
 * sequences ahead of it from the start, and ApplySgr() folds each into an SgrPen. Colours stay as
 * parameter text, such as "31" or "38;5;196", empty for the default, which Shown() and
 * SgrColourRgb() parse again.
 */
#include "tests/support/sgr.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace hairylark::testing {

namespace {

constexpr std::string_view kCsi = "\x1b[";

// The offset of the final byte of the control sequence that starts at
// `at` with ESC [, or npos when it does not end.
std::size_t FinalByte(std::string_view text, std::size_t at) {
  // The search starts after ESC [ because '[' (0x5B) itself lies in the range of final bytes.
  for (std::size_t final_at = at + kCsi.size(); final_at < text.size(); ++final_at) {
    const auto byte = static_cast<unsigned char>(text[final_at]);
    if (byte >= 0x40 && byte <= 0x7E) {
      return final_at;
    }
  }
  return std::string_view::npos;
}

bool Within(int number, int low, int high) { return number >= low && number <= high; }

// An SGR colour for the other side: 38 and 48, 30-37 and 40-47, 90-97 and
// 100-107 name the same colours for the foreground and the background.
std::string OtherSide(const std::string& colour, bool to_foreground) {
  // The colour must not be empty, as stoi would throw. "41" becomes "31" for the foreground, and
  // "38;5;20" becomes "48;5;20" for the background; without a semicolon the rest is empty.
  const int code = std::stoi(colour.substr(0, colour.find(';')));
  const std::string rest = colour.substr(std::min(colour.find(';'), colour.size()));
  return std::to_string(to_foreground ? code - 10 : code + 10) + rest;
}

}  // namespace

SgrPen SgrPen::Shown() const {
  // A default colour has no number to move to the other side, so such a pen comes back unchanged,
  // attribute 7 included.
  if (!Reverse() || foreground.empty() || background.empty()) {
    return *this;
  }
  SgrPen shown = *this;
  shown.attributes.erase(7);
  shown.foreground = OtherSide(background, /*to_foreground=*/true);
  shown.background = OtherSide(foreground, /*to_foreground=*/false);
  return shown;
}

std::vector<int> ControlParameters(std::string_view parameters) {
  std::vector<int> numbers;
  // The <= lets an empty string yield one 0, so ESC [ m resets the pen as 0 does; "1;" yields 1
  // and 0.
  for (std::size_t start = 0; start <= parameters.size();) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    const std::string_view part = parameters.substr(start, end - start);
    int number = 0;
    if (!part.empty() &&
        std::from_chars(part.data(), part.data() + part.size(), number).ec != std::errc{}) {
      // Text that doesn't start with a number, such as "?25", or one too large for int becomes -1,
      // which ApplySgr() counts as unknown.
      number = -1;
    }
    numbers.push_back(number);
    start = end + 1;
  }
  return numbers;
}

int ApplySgr(std::string_view parameters, SgrPen& pen) {
  const std::vector<int> numbers = ControlParameters(parameters);
  int unknown = 0;
  for (std::size_t index = 0; index < numbers.size(); ++index) {
    const int number = numbers[index];
    // 38;5;n and 38;2;r;g;b (48 for the background) take their arguments along.
    if ((number == 38 || number == 48) && index + 1 < numbers.size()) {
      // For 38;5;196 this is the index of 196, for 38;2;r;g;b that of b; a sequence cut short
      // stops at its last number.
      const std::size_t last =
          std::min(numbers.size() - 1, index + (numbers[index + 1] == 2 ? 4 : 2));
      std::string colour = std::to_string(number);
      for (std::size_t argument = index + 1; argument <= last; ++argument) {
        colour.append(";").append(std::to_string(numbers[argument]));
      }
      (number == 38 ? pen.foreground : pen.background) = colour;
      // Without this jump the 5 in 38;5;196 would be read next as the blink attribute.
      index = last;
    } else if (number == 0) {
      pen = SgrPen{};
    } else if (Within(number, 1, 9)) {
      pen.attributes.insert(number);
    } else if (number == 22) {
      // 22 ends both 1 and 2, so it cannot follow the minus-20 rule below.
      pen.attributes.erase(1);
      pen.attributes.erase(2);
    } else if (Within(number, 23, 29) && number != 26) {
      pen.attributes.erase(number - 20);  // 25 blink off, 27 reverse off, ...
    } else if (Within(number, 30, 37) || Within(number, 90, 97)) {
      pen.foreground = std::to_string(number);
    } else if (number == 39) {
      pen.foreground.clear();
    } else if (Within(number, 40, 47) || Within(number, 100, 107)) {
      pen.background = std::to_string(number);
    } else if (number == 49) {
      pen.background.clear();
    } else {
      ++unknown;
    }
  }
  return unknown;
}

SgrPen PenBefore(std::string_view text, std::size_t offset) {
  SgrPen pen;
  // npos is the largest size_t, so the comparison also ends the loop when no sequence is left.
  for (std::size_t at = text.find(kCsi); at < offset; at = text.find(kCsi, at + 1)) {
    const std::size_t final_at = FinalByte(text, at);
    if (final_at != std::string_view::npos && text[final_at] == 'm') {
      ApplySgr(text.substr(at + kCsi.size(), final_at - at - kCsi.size()), pen);
    }
  }
  return pen;
}

std::optional<SgrPen> PenAt(std::string_view screen, int row, int column) {
  int at_row = 1;
  int at_column = 1;
  for (std::size_t at = 0; at < screen.size();) {
    // Sequences are skipped before the position is compared, so those directly ahead of the cell
    // count towards its pen.
    if (screen.substr(at, kCsi.size()) == kCsi) {
      const std::size_t final_at = FinalByte(screen, at);
      at = final_at == std::string_view::npos ? screen.size() : final_at + 1;
    } else if (screen[at] == '\n') {
      ++at_row;
      at_column = 1;
      ++at;
    } else if (at_row == row && at_column == column) {
      return PenBefore(screen, at);
    } else {
      ++at;
      // UTF-8 continuation bytes (10xxxxxx) belong to the character before them: a full block, E2
      // 96 88, takes one column.
      while (at < screen.size() && (static_cast<unsigned char>(screen[at]) & 0xC0) == 0x80) {
        ++at;
      }
      ++at_column;
    }
  }
  return std::nullopt;
}

std::optional<std::uint32_t> SgrColourRgb(std::string_view colour) {
  const std::vector<int> numbers = ControlParameters(colour);
  if (numbers.size() < 3 || (numbers[0] != 38 && numbers[0] != 48)) {
    return std::nullopt;
  }
  const auto byte = [](int value) { return static_cast<std::uint32_t>(value & 0xFF); };
  if (numbers[1] == 2 && numbers.size() == 5) {
    return (byte(numbers[2]) << 16) | (byte(numbers[3]) << 8) | byte(numbers[4]);
  }
  // Indexes 0 to 15 have no fixed RGB value, as terminals set those colours themselves.
  if (numbers[1] != 5 || numbers.size() != 3 || !Within(numbers[2], 16, 255)) {
    return std::nullopt;
  }
  const int index = numbers[2];
  if (index >= 232) {
    // The grey ramp runs from 8 at index 232 to 238 at 255.
    const std::uint32_t grey = byte(8 + 10 * (index - 232));
    return (grey << 16) | (grey << 8) | grey;
  }
  const auto level = [&](int step) { return byte(step == 0 ? 0 : 55 + 40 * step); };
  const int cube = index - 16;
  // Index 196 gives cube 180: red step 5, green and blue step 0, so 0xFF0000.
  return (level(cube / 36) << 16) | (level(cube / 6 % 6) << 8) | level(cube % 6);
}

}  // namespace hairylark::testing
