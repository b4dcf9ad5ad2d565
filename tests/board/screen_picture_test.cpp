// The board picture's text form, the screen-image tool that builds
// GAMEGRID.FIG from it and turns files back into it, and the picture's own
// constraints.

#include "tools/screen_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/move_loop.h"
#ifdef HAIRYLARK_SCREEN_IMAGE_PNG
#include "hairylark/page_picture.h"
#include "hairylark/png.h"
#endif
#include "tests/board/board_test_support.h"

namespace hairylark::testing {
namespace {

using tools::ParsePictureText;
using tools::ScreenPicture;

// A parse failure is recorded here with the parser's message and an empty default picture is
// returned, so the caller runs on to its own checks instead of reading an optional that holds
// nothing.
ScreenPicture SourcePicture() {
  const tools::ParsedPicture parsed = ParsePictureText(ReadFile(GAMEGRID_TEXT_PATH));
  EXPECT_TRUE(parsed.picture) << parsed.error;
  return parsed.picture.value_or(ScreenPicture{});
}

// The comparison covers the whole file, head and data, so a change to the text form without a
// rebuild of the image fails here.
TEST(BoardPictureTest, TheBuildMadeGamegridFigFromItsTextForm) {
  EXPECT_EQ(tools::EncodeScreenImage(SourcePicture()), ReadFile(GAMEGRID_FIG_PATH));
}

TEST(BoardPictureTest, FitsTheMoveLoop) {
  const ScreenPicture picture = SourcePicture();
  // The order is mark, segment, offset, length. The length is the full page: 80 columns by 25 rows
  // at 2 bytes a cell is 4000 bytes.
  EXPECT_EQ(picture.header, (board::ScreenImageHeader{0xFD, 0xB800, 0, 4000}));
  // Rows and columns count from 1, as on the screen; CellIndex turns them into the index.
  const auto cell = [&](int row, int column) {
    return picture.cells[static_cast<std::size_t>(CellIndex(row, column))];
  };
  // A char32_t string holds one element for each glyph, so find below tests a single character; in
  // UTF-8 it would have to match byte sequences.
  const std::u32string crossings = U"┌┬┐├┼┤└┴┘";
  for (const board::ColumnKey& column : board::ColumnByLetter) {
    EXPECT_EQ(cell(2, column.column).code, column.key) << "label above " << column.key;
    for (const board::RowKey& row : board::RowByDigit) {
      EXPECT_NE(crossings.find(tools::TextGlyph(cell(row.row, column.column).code)),
                std::u32string::npos)
          << "a crossing at " << column.key << row.key;
    }
  }
  // The row labels stand on both sides of the grid, so a change in the board's width has to keep
  // columns 7 and 74 in step.
  for (const board::RowKey& row : board::RowByDigit) {
    EXPECT_EQ(cell(row.row, 7).code, row.key) << "label left of row " << row.key;
    EXPECT_EQ(cell(row.row, 74).code, row.key) << "label right of row " << row.key;
  }
  // The cells the program writes over are blank, on black like the texts.
  for (int column = 29; column <= 56; ++column) {
    // The whole cell is compared, so a blank in another colour fails too.
    EXPECT_EQ(cell(1, column), tools::kClearedCell) << "heading, column " << column;
  }
  EXPECT_EQ(cell(7, 1), tools::kClearedCell);
  EXPECT_EQ(cell(7, 2), tools::kClearedCell);
  // All of the board fits a terminal of 24 rows: row 25 stays cleared.
  for (int column = 1; column <= kColumns; ++column) {
    EXPECT_EQ(cell(25, column), tools::kClearedCell) << "row 25, column " << column;
  }
}

// The path is text to image, image to text, and that text to an image again. Each step reads the
// file the one before it wrote, so a non-zero exit status ends the test at once.
TEST(ScreenPictureTest, TheToolRoundTripsTheBoardPicture) {
  CaseDirectory directory;
  const auto tool = [](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), SCREEN_IMAGE_PATH);
    return RunProcess(arguments, "");
  };
  ASSERT_EQ(tool({"build", GAMEGRID_TEXT_PATH, "first.fig"}).exit_status, 0);
  ASSERT_EQ(tool({"text", "first.fig", "back.txt"}).exit_status, 0);
  ASSERT_EQ(tool({"build", "back.txt", "second.fig"}).exit_status, 0);
  EXPECT_EQ(ReadFile("first.fig"), ReadFile(GAMEGRID_FIG_PATH));
  EXPECT_EQ(ReadFile("second.fig"), ReadFile("first.fig"));
  const tools::ParsedPicture back = ParsePictureText(ReadFile("back.txt"));
  ASSERT_TRUE(back.picture) << back.error;
  EXPECT_TRUE(*back.picture == SourcePicture());
  // Without an output name the text goes to standard output, and it must be the same bytes as the
  // file form.
  const ProcessResult to_standard_output = tool({"text", "first.fig"});
  EXPECT_EQ(to_standard_output.exit_status, 0);
  EXPECT_EQ(to_standard_output.output, ReadFile("back.txt"));
}

// The cell number wraps at 256, so the 2000 cells go through all codes. As 37 is odd, its
// multiples also reach all 256 attributes before they repeat: cell 7 gets 259 - 256 = 3.
TEST(ScreenPictureTest, EveryCodeAndAttributeSurvivesTheTextForm) {
  ScreenPicture picture;
  // None of these values is the default. Offset 2 and length 3000 end at byte 3002, inside the
  // 4000-byte page; a header that reached past it would be refused when parsed.
  picture.header = {0x12, 0x1234, 2, 3000};
  for (std::size_t cell = 0; cell < picture.cells.size(); ++cell) {
    picture.cells[cell] = {static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(cell * 37)};
  }
  const std::string text = tools::FormatPictureText(picture);
  const tools::ParsedPicture parsed = ParsePictureText(text);
  ASSERT_TRUE(parsed.picture) << parsed.error;
  EXPECT_TRUE(*parsed.picture == picture);
  EXPECT_EQ(tools::FormatPictureText(*parsed.picture), text);
}

TEST(ScreenPictureTest, MistakesInTheTextFormNameTheirLine) {
  const std::string good = tools::FormatPictureText(ScreenPicture{});
  // Works on a fresh copy of the good text and changes the first match only, so each case holds a
  // single mistake.
  const auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // In the default picture a character row is 80 spaces, and a colour row is 80 times the key F,
  // which the legend gives as 0F. The two contents tell apart the rows numbered 05 in both parts.
  const std::string blank_row(80, ' ');
  const std::string white_row(80, 'F');
  struct Case {
    std::string text;
    std::string error;
  };
  // Each mistake is built to get past the other checks. The emoji is four bytes but one character,
  // so with a space before it and 78 after it the row still has 80 characters and only the CP437
  // check can fail. Offset 1 with length 4000 ends at 4001, one byte past the page. A dropped or
  // repeated row shows up at the next row number read.
  const Case cases[] = {
      {replace("05|" + blank_row + "|", "05|" + blank_row.substr(1) + "|"), "80 characters"},
      {replace("05|" + blank_row + "|", "05| \xF0\x9F\x98\x80" + blank_row.substr(2) + "|"),
       "U+01F600 is not a CP437 character"},
      {replace("05|" + white_row + "|", "05|z" + white_row.substr(1) + "|"),
       "the colour key z is not in the legend"},
      {replace("05|" + blank_row + "|\n", ""), "expected row 05|"},
      {replace("offset 0", "offset 1"), "reaches past the page"},
      {replace("length 4000", "length 70000"), "length needs a number from 0 to 65535"},
      {replace("mark 0xFD", "mark 0xFD\nbogus 1"), "expected mark, segment, offset or length"},
      {replace("F 0F", "F 0F\nF 0E"), "the key F is in the legend twice"},
      {replace("colours\n", "colours\n01|" + white_row + "|\n"), "expected row 02|"},
  };
  for (const Case& c : cases) {
    const tools::ParsedPicture parsed = ParsePictureText(c.text);
    EXPECT_FALSE(parsed.picture) << c.error;
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with "line ".
    EXPECT_EQ(parsed.error.rfind("line ", 0), 0U) << parsed.error;
  }
  const tools::ParsedPicture at_line = ParsePictureText(replace("length 4000", "length 4000x"));
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(
                                   good.begin(), good.begin() + good.find("\nlength ") + 1, '\n'));
  EXPECT_EQ(at_line.error.rfind("line " + std::to_string(line) + ": ", 0), 0U) << at_line.error;
}

TEST(ScreenPictureTest, DecodingAFileNotesWhatThePictureCannotKeep) {
  struct Case {
    const char* name;
    std::string file;
    bool decoded;
    std::uint16_t length_kept;
    std::string note;
  };
  // Fields not named keep their defaults. The short head needs its explicit size because it
  // contains a zero byte. Where data is cut, the length kept is what fits: offset 3998 leaves 2 of
  // the 4 bytes before the page ends at 4000.
  const Case cases[] = {
      {"the whole screen", ScreenImageFile({.length = 4000}, PatternBytes(4000)), true, 4000, ""},
      {"a short head", std::string("\xFD\x00\xB8", 3), false, 0, "shorter than the 7-byte head"},
      {"short data", ScreenImageFile({.length = 4000}, PatternBytes(2000)), true, 2000,
       "promises 4000 data bytes, the file holds 2000"},
      {"bytes after the data", ScreenImageFile({.length = 2}, "ab12"), true, 2,
       "2 bytes after the data"},
      {"data past the page", ScreenImageFile({.offset = 3998, .length = 4}, "abcd"), true, 2,
       "2 data bytes past"},
      {"another segment", ScreenImageFile({.segment = 0xA000, .length = 2}, "ab"), true, 2,
       "FLIPSIE skips these data"},
  };
  for (const Case& c : cases) {
    const tools::DecodedImage decoded = tools::DecodeScreenImage(c.file);
    // A note does not mean failure: only a file without a full head gives no picture. Stopping
    // here also keeps the checks below from reading a result of the wrong kind.
    ASSERT_EQ(decoded.picture.has_value(), c.decoded) << c.name;
    if (c.note.empty()) {
      EXPECT_TRUE(decoded.notes.empty()) << c.name;
    } else {
      ASSERT_EQ(decoded.notes.size(), 1U) << c.name;
      EXPECT_NE(decoded.notes[0].find(c.note), std::string::npos) << decoded.notes[0];
    }
    if (decoded.picture) {
      EXPECT_EQ(decoded.picture->header.length, c.length_kept) << c.name;
    }
  }
}

// Attribute 0x1E is background 1 and foreground 14; 0x8C is the blink bit, background 0 and
// foreground 12. The literal is split before the B because it would otherwise be read as another
// hex digit of \x1E.
TEST(ScreenPictureTest, ShowDrawsTheLoadedScreenIn24BitColour) {
  CaseDirectory directory;
  // Row 1: "A" yellow on blue, then "B" light red on black, blinking.
  WriteFile("two.fig", ScreenImageFile({.length = 4},
                                       "A\x1E"
                                       "B\x8C"));
  const ProcessResult shown = RunProcess({SCREEN_IMAGE_PATH, "show", "two.fig"}, "");
  EXPECT_EQ(shown.exit_status, 0);
  const std::string cleared = "\x1b[0;38;2;255;255;255;48;2;0;0;0m";
  // A colour sequence is written only where the attribute changes, so the 78 cleared cells share
  // one. The reset before each newline means the next row has to set its colours again.
  const std::string first_row =
      "\x1b[0;38;2;255;255;85;48;2;0;0;170mA"
      "\x1b[0;5;38;2;255;85;85;48;2;0;0;0mB" +
      cleared + std::string(78, ' ') + "\x1b[0m\n";
  const std::string other_row = cleared + std::string(80, ' ') + "\x1b[0m\n";
  std::string expected = first_row;
  for (int row = 2; row <= kRows; ++row) {
    expected += other_row;
  }
  EXPECT_EQ(shown.output, expected);

  // The exit status separates a file that cannot be read, 1, from a command the tool does not
  // know, 2.
  const ProcessResult missing = RunProcess({SCREEN_IMAGE_PATH, "show", "none.fig"}, "");
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_EQ(missing.output, "");
  const ProcessResult usage = RunProcess({SCREEN_IMAGE_PATH, "draw"}, "");
  EXPECT_EQ(usage.exit_status, 2);
}

#ifdef HAIRYLARK_SCREEN_IMAGE_PNG
// A machine without the font skips the test with the loader's reason instead of failing it.
TEST(ScreenPictureTest, PngDrawsTheLoadedScreenInThePcFont) {
  std::string problem;
  const std::optional<Font> font = LoadPcFont(problem);
  if (!font) {
    GTEST_SKIP() << problem << " (packages console-data or unifont)";
  }
  CaseDirectory directory;
  const ProcessResult made =
      RunProcess({SCREEN_IMAGE_PATH, "png", GAMEGRID_FIG_PATH, "board.png"}, "");
  ASSERT_EQ(made.exit_status, 0);
  const std::optional<Picture> picture = ReadPng("board.png", problem);
  ASSERT_TRUE(picture) << problem;
  // The expected picture is rendered here from the text form, and decoded pictures are compared,
  // so the way the PNG is packed does not matter.
  PageContent page;
  page.cells = SourcePicture().cells;
  EXPECT_TRUE(*picture == RenderPage(*font, page));
}
#endif

}  // namespace
}  // namespace hairylark::testing
