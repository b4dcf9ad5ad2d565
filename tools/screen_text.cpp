/*
 * Turns a screen into one string: it collects the distinct attributes, gives each a key character,
 * then writes character rows, key rows, cursor and legend using that one map.
 */
#include "tools/screen_text.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "hairylark/cp437.h"

namespace hairylark::tools {

namespace {

// These 62 characters cap how many distinct attributes a screen may have.
constexpr std::string_view kKeyCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

std::string ScreenText(const Screen& screen) {
  // Keys in the order of the attributes' values, so that the same set of
  // attributes always gets the same keys.
  std::map<std::uint8_t, char> keys;
  for (const ScreenCell& cell : screen.Cells()) {
    // The '?' holds the place until the whole set is known; a repeated attribute adds nothing.
    keys.emplace(cell.attribute, '?');
  }
  if (keys.size() > kKeyCharacters.size()) {
    throw std::runtime_error("too many attributes on the screen to give each a key");
  }
  std::size_t next_key = 0;
  // Attributes 07, 1F and 70 would get a, b and c; the size check above keeps next_key in range.
  for (auto& [attribute, key] : keys) {
    key = kKeyCharacters[next_key++];
  }

  std::string text = "characters, as Unicode:\n";
  for (int row = 1; row <= kRows; ++row) {
    // The bars keep a row's trailing blanks visible.
    text += '|';
    for (int column = 1; column <= kColumns; ++column) {
      text += Cp437Utf8(screen.Cell(row, column).code);
    }
    text += "|\n";
  }
  text += "attributes, by the key below:\n";
  for (int row = 1; row <= kRows; ++row) {
    text += '|';
    for (int column = 1; column <= kColumns; ++column) {
      text += keys.at(screen.Cell(row, column).attribute);
    }
    text += "|\n";
  }
  const CursorState& cursor = screen.Cursor();
  text += "cursor: row " + std::to_string(cursor.row) + ", column " +
          std::to_string(cursor.column) + (cursor.visible ? ", shown\n" : ", hidden\n");
  text += "key:\n";
  for (const auto& [attribute, key] : keys) {
    // A line such as "a 07" needs six bytes with newline and terminator.
    char line[16];
    std::snprintf(line, sizeof line, "%c %02X\n", key, static_cast<unsigned>(attribute));
    text += line;
  }
  return text;
}

}  // namespace hairylark::tools
