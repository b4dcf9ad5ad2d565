#pragma once
// Rows whose cells move sideways between two screens, for the renderer's
// tests of row shifts: the renderer's bytes for the change are replayed
// into the fake terminal (terminal_renderer_test.cpp) and into tmux
// (tests/e2e/renderer_replay_test.cpp), and each must end up showing the
// second screen as a full repaint draws it.

#include <cstdint>
#include <string>
#include <vector>

#include "console/terminal/private/terminal_renderer.h"
#include "hairylark/screen.h"

namespace hairylark::testing {

// A piece of a row: CP437 text from a column on, in an attribute.
struct RowText {
  int column = 1;
  std::string text;
  std::uint8_t attribute = 0x0A;
};

struct RowShiftCase {
  const char* name;
  TerminalSize size;
  int row;
  std::vector<RowText> before;
  std::vector<RowText> after;
  std::vector<std::string> sent;      // sequences the bytes must hold
  std::vector<std::string> not_sent;  // and must not
};

// A letter of the logo's kind: blocks, half blocks and blanks, with a
// blank last column.
inline const std::string kLetterRow = "\xdb\xdb  \xdf\xdb\xdc ";
inline const std::string kBlock = "\xe2\x96\x88";  // what the terminal gets for 0xDB

// clang-format off
inline const std::vector<RowShiftCase> kRowShiftCases = {
    {"left by 1", {25, 80}, 5,
     {{30, kLetterRow}}, {{29, kLetterRow}},
     {"\x1b[P"}, {"\x1b[@", kBlock}},
    {"right by 1", {25, 80}, 5,
     {{30, kLetterRow}}, {{31, kLetterRow}},
     {"\x1b[@"}, {"\x1b[P", kBlock}},
    {"left by several columns", {25, 80}, 5,
     {{40, kLetterRow}}, {{36, kLetterRow}},
     {"\x1b[4P"}, {"\x1b[@", kBlock}},
    {"right by several columns", {25, 80}, 5,
     {{20, kLetterRow}}, {{26, kLetterRow}},
     {"\x1b[6@"}, {"\x1b[P", kBlock}},
    {"next to the border margin of a larger terminal", {31, 100}, 5,
     {{70, kLetterRow}}, {{69, kLetterRow}},
     {"\x1b[P", "\x1b[@"}, {kBlock}},
    {"with cells to its right that stay", {25, 80}, 5,
     {{30, kLetterRow}, {60, "KEEP", 0x0E}}, {{29, kLetterRow}, {60, "KEEP", 0x0E}},
     {"\x1b[P", "\x1b[@"}, {"KEEP", kBlock}},
    {"mixed with another change in the row", {25, 80}, 5,
     {{30, kLetterRow}, {70, "x"}}, {{29, kLetterRow}, {70, "y"}},
     {"\x1b[P", "y"}, {kBlock}},
    {"where writing again is shorter", {25, 80}, 5,
     {{10, "ab"}}, {{10, "ba"}},
     {"ba"}, {"\x1b[P", "\x1b[@"}},
    {"a row's end that becomes blank", {25, 80}, 5,
     {{10, "KEEP WORDS AND MORE WORDS"}}, {{10, "KEEP"}},
     {"\x1b[K"}, {"KEEP", "WORDS"}},
    {"a row that becomes blank above blank rows", {25, 80}, 5,
     {{10, "WORDS AND MORE WORDS"}}, {},
     {"\x1b[J"}, {"WORDS"}},
};
// clang-format on

inline void PutText(Screen& screen, int row, const RowText& text) {
  for (std::size_t at = 0; at < text.text.size(); ++at) {
    const int address = 2 * CellIndex(row, text.column + static_cast<int>(at));
    screen.SetByte(address, static_cast<std::uint8_t>(text.text[at]));
    screen.SetByte(address + 1, text.attribute);
  }
}

// The screen of the case before the change: a row of text on a page of
// blanks in light grey on black.
inline Screen ScreenBefore(const RowShiftCase& c) {
  Screen screen;
  for (const RowText& text : c.before) {
    PutText(screen, c.row, text);
  }
  return screen;
}

// Changes the screen to the case's after.
inline void ChangeToAfter(const RowShiftCase& c, Screen& screen) {
  PutText(screen, c.row, RowText{1, std::string(kColumns, ' '), 0x07});
  for (const RowText& text : c.after) {
    PutText(screen, c.row, text);
  }
}

}  // namespace hairylark::testing
