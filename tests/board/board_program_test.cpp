// FLIPSIE as a real process: keys from a pipe, and the board in a real
// terminal (tmux), with the picture the build made.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hairylark/cp437.h"
#include "tests/board/board_test_support.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/pc_colours.h"
#include "tests/support/sgr.h"
#include "tools/screen_picture.h"

namespace hairylark::testing {
namespace {

const std::string kTitleOutput =
    "HairyLark Software Presents:  \r\nOne-Player Flipsie\r\nPress Any Key . . .\r\n";
const std::string kHeadingOutput = "HAIRYLARK SOFTWARE:  FLIPSIE\r\n";

// A directory holding the board picture the build made.
class WithBoardPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(GAMEGRID_FIG_PATH, directory_.path() / "GAMEGRID.FIG");
  }
  CaseDirectory directory_;
};

using PipeTest = WithBoardPicture;

TEST_F(PipeTest, TheTitlePageTakesTheFirstByte) {
  struct Case {
    const char* keys;
    std::string after_heading;
  };
  const Case cases[] = {
      // "A" answers the title page; "1" is then no column key.
      {"A1C3Q", "  \r\nC\r\n3\r\n\x01\r\n"},
      {"xA1C3Q", "  \r\nA\r\n1\r\n\x01\r\n  \r\nC\r\n3\r\n\x01\r\n"},
      // The input runs out in the loop: an end like any other.
      {"xL9", "  \r\nL\r\n9\r\n\x01\r\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult run = RunProcess({FLIPSIE_PATH}, c.keys);
    EXPECT_EQ(run.exit_status, 0) << c.keys;
    EXPECT_EQ(run.output, kTitleOutput + kHeadingOutput + c.after_heading) << c.keys;
  }
}

// The PC colour nearest to a 24-bit colour.
int NearestPcColour(Rgb colour) {
  int best = 0;
  int best_distance = 1 << 30;
  for (int pc = 0; pc < 16; ++pc) {
    const Rgb entry = PcColour(pc);
    const int dr = entry.red - colour.red;
    const int dg = entry.green - colour.green;
    const int db = entry.blue - colour.blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best = pc;
      best_distance = distance;
    }
  }
  return best;
}

// Entries 16-255 of the 256-colour palette: a 6 x 6 x 6 cube, then greys.
// Written out here apart from the renderer's table, so that a fault in that
// table cannot cancel itself out on the way there and back.
Rgb Palette256(int index) {
  if (index >= 232) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return Rgb{grey, grey, grey};
  }
  const auto level = [](int step) {
    return static_cast<std::uint8_t>(step == 0 ? 0 : 55 + 40 * step);
  };
  const int cube = index - 16;
  return Rgb{level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

// The PC colour (0-15) the character at (row, column) of a capture with
// escapes is drawn in, whichever of the terminal's colour forms drew it
// (16 colours, 256 colours, 24-bit); -1 for the terminal's default.
int ForegroundAt(const std::string& capture, int row, int column) {
  // ANSI's colour order to the PC's: red and blue, yellow and cyan swap.
  static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const std::optional<SgrPen> pen = PenAt(capture, row, column);
  if (!pen || pen->foreground.empty()) {
    return -1;
  }
  const std::vector<int> colour = ControlParameters(pen->foreground);
  if (colour.size() == 3 && colour[1] == 5) {
    const int index = colour[2];
    return index < 8    ? kAnsiToPc[index]
           : index < 16 ? 8 + kAnsiToPc[index - 8]
                        : NearestPcColour(Palette256(index));
  }
  if (colour.size() == 5 && colour[1] == 2) {
    return NearestPcColour(Rgb{static_cast<std::uint8_t>(colour[2]),
                               static_cast<std::uint8_t>(colour[3]),
                               static_cast<std::uint8_t>(colour[4])});
  }
  return colour[0] >= 90 ? 8 + kAnsiToPc[colour[0] - 90] : kAnsiToPc[colour[0] - 30];
}

// The characters of a row of the screen, one a column.
std::u32string Glyphs(TmuxSession& session, int row) {
  std::u32string glyphs = tools::DecodeUtf8(session.Row(row)).value_or(U"");
  glyphs.resize(kColumns, U' ');
  return glyphs;
}

// The board picture's characters of a row, as a terminal shows them.
std::u32string PictureGlyphs(int row) {
  const std::string file = ReadFile(GAMEGRID_FIG_PATH);
  const tools::DecodedImage decoded = tools::DecodeScreenImage(file);
  std::u32string glyphs;
  for (int column = 1; column <= kColumns; ++column) {
    const std::uint8_t code =
        decoded.picture->cells[static_cast<std::size_t>(CellIndex(row, column))].code;
    glyphs += tools::DecodeUtf8(Cp437Utf8(code)).value();
  }
  return glyphs;
}

class TerminalBoardTest : public WithBoardPicture {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
    WithBoardPicture::SetUp();
  }
  TmuxSession::Options InDirectory() {
    TmuxSession::Options options;
    options.working_directory = directory_.path().string();
    return options;
  }
};

TEST_F(TerminalBoardTest, PiecesGoWhereTheKeysSay) {
  TmuxSession session(ShellQuote(FLIPSIE_PATH), InDirectory());
  ASSERT_TRUE(session.WaitForText("Press Any Key . . ."));
  session.Type("Q");  // any key, Q included, goes on to the board
  ASSERT_TRUE(session.WaitForText("HAIRYLARK SOFTWARE:  FLIPSIE"));
  for (int row = 2; row <= kRows; ++row) {
    EXPECT_EQ(Glyphs(session, row), PictureGlyphs(row)) << "row " << row;
  }
  const std::string capture = session.Capture(/*with_escapes=*/true);
  EXPECT_EQ(ForegroundAt(capture, 1, 29), 10) << "the heading in light green";
  EXPECT_EQ(ForegroundAt(capture, 1, 56), 10);

  session.Type("A1");
  ASSERT_TRUE(
      session.WaitUntil([&](const std::string&) { return Glyphs(session, 5)[12] == U'☺'; }));
  EXPECT_EQ(session.Row(7).substr(0, 2), "A1");
  session.Type("Lx9");  // x: a rejected row key, then 9 is echoed as the column key
  ASSERT_TRUE(
      session.WaitUntil([&](const std::string&) { return session.Row(7).rfind("9 ", 0) == 0; }));
  session.Type("9");
  ASSERT_TRUE(
      session.WaitUntil([&](const std::string&) { return Glyphs(session, 21)[67] == U'☺'; }));
  EXPECT_EQ(session.Row(7).substr(0, 2), "99");
  const std::string placed = session.Capture(/*with_escapes=*/true);
  EXPECT_EQ(ForegroundAt(placed, 7, 1), 11) << "the echo in light cyan";
  EXPECT_EQ(ForegroundAt(placed, 7, 2), 11);
  EXPECT_EQ(ForegroundAt(placed, 5, 13), 15) << "the piece in white";
  EXPECT_EQ(ForegroundAt(placed, 21, 68), 15);

  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
}

TEST_F(TerminalBoardTest, KeysFromAPipeOntoARealTerminal) {
  struct Case {
    const char* keys;
    bool first_piece;
  };
  for (const Case& c : {Case{"A1C3Q", false}, Case{"xA1C3Q", true}}) {
    TmuxSession session("printf %s " + ShellQuote(c.keys) + " | " + ShellQuote(FLIPSIE_PATH),
                        InDirectory());
    EXPECT_EQ(session.WaitForExit(), 0) << c.keys;
    // The board stays, a line up to make room for the shell below it.
    const std::string board = session.CaptureWithHistory(1);
    const auto glyphs = [&](int row) {
      std::u32string shown = tools::DecodeUtf8(RowOf(board, row)).value_or(U"");
      shown.resize(kColumns, U' ');
      return shown;
    };
    EXPECT_EQ(glyphs(9)[22], U'☺') << c.keys;
    EXPECT_EQ(glyphs(5)[12], c.first_piece ? U'☺' : U'┌') << c.keys;
    EXPECT_EQ(RowOf(board, 7).substr(0, 2), "C3") << c.keys;
    EXPECT_NE(RowOf(board, 1).find("HAIRYLARK SOFTWARE:  FLIPSIE"), std::string::npos) << c.keys;
  }
}

TEST_F(TerminalBoardTest, AMissingPictureReportsAndWaitsForAKey) {
  std::filesystem::remove(directory_.path() / "GAMEGRID.FIG");
  TmuxSession session(ShellQuote(FLIPSIE_PATH), InDirectory());
  ASSERT_TRUE(session.WaitForText("Press Any Key . . ."));
  session.Type("x");
  ASSERT_TRUE(session.WaitForText("Hit any key to return to system"));
  EXPECT_EQ(session.Row(2),
            "File not found in line No line number in module FLIPSIE  at address 0B02:0201");
  EXPECT_EQ(session.Row(4), "Hit any key to return to system");
  EXPECT_FALSE(session.Exited());
  EXPECT_EQ(session.TypeUntilExit("k"), 0);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
}

}  // namespace
}  // namespace hairylark::testing
