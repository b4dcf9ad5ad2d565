// The renderer's bytes for each row shift case (tests/console/row_shift_cases.h)
// replayed into tmux, a real terminal emulator: what it shows afterwards,
// read back with capture-pane, is what it shows for a full repaint of the
// new screen: every glyph, and the colours of every cell that is not a
// blank. (capture-pane leaves out the erased cells at the end of a row, so
// it cannot tell their background.)

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "console/terminal/private/terminal_renderer.h"
#include "hairylark/cp437.h"
#include "tests/console/fake_terminal.h"
#include "tests/console/row_shift_cases.h"
#include "tests/e2e/tmux_session.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

Settings SixteenColours() {
  Settings settings;
  settings.colour = ColourMode::k16;
  return settings;
}

std::string Render(TerminalRenderer& renderer, Screen& screen) {
  std::string out;
  renderer.Render(screen, screen.TakeChanges().cells, /*blink_on=*/true, out);
  renderer.NewWrite();
  return out;
}

// tmux's screen with its colours, as cells.
FakeTerminal CapturedCells(TmuxSession& session, TerminalSize size) {
  FakeTerminal cells(size.rows, size.columns);
  const std::string capture = session.Capture(/*with_escapes=*/true);
  std::size_t start = 0;
  for (int row = 1; row <= size.rows && start <= capture.size(); ++row) {
    const std::size_t end = std::min(capture.find('\n', start), capture.size());
    cells.Feed("\x1b[0m\x1b[" + std::to_string(row) + "H" + capture.substr(start, end - start));
    start = end + 1;
  }
  return cells;
}

std::string FirstDifferenceButBlanks(const FakeTerminal& a, const FakeTerminal& b,
                                     TerminalSize size) {
  for (int row = 1; row <= size.rows; ++row) {
    for (int column = 1; column <= size.columns; ++column) {
      const FakeTerminal::Cell& one = a.At(row, column);
      const FakeTerminal::Cell& other = b.At(row, column);
      const bool blanks = one.glyph == U' ' && other.glyph == U' ';
      if (!blanks && !FakeTerminal::LookSame(one, other)) {
        return std::to_string(row) + "," + std::to_string(column);
      }
    }
  }
  return "";
}

// What tmux shows for the bytes.
FakeTerminal InTmux(const std::string& bytes, TerminalSize size, const TempDirectory& folder) {
  const std::string file = folder.File("replay");
  std::ofstream(file, std::ios::binary) << bytes;
  TmuxSession::Options options;
  options.width = size.columns;
  options.height = size.rows;
  TmuxSession session("cat " + ShellQuote(file), options);
  EXPECT_EQ(session.WaitForExit(), 0);
  return CapturedCells(session, size);
}

TEST(RendererReplayTest, EachRowShiftCaseLooksInTmuxAsAFullRepaint) {
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const TempDirectory folder("renderer-replay");
  for (const RowShiftCase& c : kRowShiftCases) {
    Screen screen = ScreenBefore(c);
    TerminalRenderer renderer(SixteenColours(), c.size);
    std::string bytes = Render(renderer, screen);
    ChangeToAfter(c, screen);
    const std::string change = Render(renderer, screen);
    for (const std::string& sequence : c.sent) {
      ASSERT_NE(change.find(sequence), std::string::npos) << c.name << ": what the case is about";
    }

    TerminalRenderer fresh(SixteenColours(), c.size);
    std::string full;
    fresh.Render(screen, std::bitset<kCellCount>().set(), true, full);
    const FakeTerminal replayed = InTmux(bytes + change, c.size, folder);
    const FakeTerminal repainted = InTmux(full, c.size, folder);
    EXPECT_EQ(FirstDifferenceButBlanks(replayed, repainted, c.size), "") << c.name;
    // And tmux shows the new row's text where the screen has it.
    std::string row;
    for (int column = 1; column <= std::min(kColumns, c.size.columns); ++column) {
      AppendUtf8(row, Cp437Glyph(screen.Cell(c.row, column).code));
    }
    const int left = std::max(0, (c.size.columns - kColumns) / 2);
    const int top = std::max(0, (c.size.rows - kRows) / 2);
    EXPECT_EQ(replayed.Text(top + c.row).substr(static_cast<std::size_t>(left), row.size()), row)
        << c.name;
  }
}

}  // namespace
}  // namespace hairylark::testing
