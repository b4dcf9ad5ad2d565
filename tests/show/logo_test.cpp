// The logo slide on the headless console: the letter table, the frames of
// each letter and where the letters come to rest.

#include "show/logo.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/show/recording.h"
#include "tests/support/logo_slide.h"

namespace hairylark::testing {
namespace {

using show::LogoLetters;

TEST(LogoTest, TheLetterTableHoldsNineLettersBuiltByTheRules) {
  // The loop uses one index for both tables, so a difference in size has to end the test before
  // it.
  ASSERT_EQ(LogoLetters.size(), kLogoLetterPlaces.size());
  for (std::size_t index = 0; index < LogoLetters.size(); ++index) {
    const show::LogoLetter& letter = LogoLetters[index];
    const LogoLetterPlace& place = kLogoLetterPlaces[index];
    SCOPED_TRACE(std::string("letter ") + std::to_string(index + 1) + " " + place.letter);
    EXPECT_EQ(letter.position, static_cast<int>(index) + 1);
    EXPECT_EQ(letter.top_row, place.top_row);
    // The table holds a foreground colour only; combined with background 0 it must give the whole
    // attribute expected on screen.
    EXPECT_EQ(Attribute(letter.colour, 0), place.attribute);
    EXPECT_EQ(letter.target_column, place.target_column);
    ASSERT_NE(letter.glyph, nullptr);
    for (int row = 0; row < show::kGlyphRows; ++row) {
      const std::string_view bytes = letter.glyph->rows[row].View();
      // All five rows of a glyph must share one width, or a shorter row would leave cells of the
      // previous frame standing.
      EXPECT_EQ(static_cast<int>(bytes.size()), place.width) << "row " << row + 1;
      // This blank wipes the trail as a letter moves left. An 11-wide glyph covers columns 65 to
      // 75, then 64 to 74; the blank now at 74 overwrites the glyph's last drawn column from the
      // frame before.
      EXPECT_EQ(bytes.back(), ' ') << "the last column is blank, row " << row + 1;
      for (const char byte : bytes) {
        // The mask prints the byte as 0 to 255 even where char is signed.
        EXPECT_TRUE(byte == '\x20' || byte == '\xDB' || byte == '\xDC' || byte == '\xDF')
            << "row " << row + 1 << " holds byte " << static_cast<int>(byte & 0xFF);
      }
    }
  }
  EXPECT_EQ(LogoLetters[6].glyph, LogoLetters[1].glyph) << "both A draw one glyph";
  EXPECT_EQ(LogoLetters[7].glyph, LogoLetters[3].glyph) << "both R draw one glyph";
  // Holds addresses, not contents, so two equal copies of a glyph would count twice. Nine letters
  // with A and R each shared once leave seven.
  std::set<const show::LogoGlyph*> glyphs;
  for (const show::LogoLetter& letter : LogoLetters) {
    glyphs.insert(letter.glyph);
  }
  EXPECT_EQ(glyphs.size(), 7U);
}

// The whole slide has already run when a test body starts; the tests read its course from the
// recording and its result from the screen.
class SlideLogoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTitlePage(machine.console);
    // Must be taken between the clearing and the slide, since the tests treat this update as the
    // slide's first.
    start = recording.Updates().size();
    show::SlideLogo(machine.console);
  }

  SimulatedMachine machine;
  Recording recording{machine};
  std::size_t start = 0;
};

TEST_F(SlideLogoTest, EachLetterMovesFromColumn65ToItsPlaceOneColumnPerFrame) {
  // A frame starts with the Locate of the letter's top row; its other four
  // rows follow at the same column.
  struct Frame {
    int top_row;
    int column;
  };
  std::vector<Frame> frames;
  const std::vector<Update>& updates = recording.Updates();
  for (std::size_t index = start; index < updates.size(); ++index) {
    const Update& update = updates[index];
    // Picks out the Locate that opens a frame: it changes no cells, and it stands on one of the
    // two top rows. A line end puts the cursor at column 1, so the column test keeps that from
    // counting as a frame.
    if (update.MovedCursorOnly() && update.cursor.column > 1 &&
        (update.cursor.row == 3 || update.cursor.row == 9)) {
      frames.push_back(Frame{update.cursor.row, update.cursor.column});
      // Each row is a Locate and a PrintLine, one update each.
      for (std::size_t row = 1; row < show::kGlyphRows; ++row) {
        // Keeps the two reads below inside the recording. For a letter with top row 3, row 4 is
        // located at index + 2 and row 7 at index + 8.
        ASSERT_LT(index + 2 * row, updates.size());
        EXPECT_EQ(updates[index + 2 * row].cursor.row, update.cursor.row + static_cast<int>(row));
        EXPECT_EQ(updates[index + 2 * row].cursor.column, update.cursor.column);
      }
    }
  }

  const std::vector<LogoFrame> wanted = LogoFrames();
  ASSERT_EQ(frames.size(), wanted.size());
  for (std::size_t frame = 0; frame < frames.size(); ++frame) {
    // `letter` in a wanted frame is an index from 0 into the table of places, unlike `position`,
    // which counts from 1.
    const LogoLetterPlace& place = kLogoLetterPlaces[wanted[frame].letter];
    const std::string where =
        std::string("letter ") + place.letter + ", frame " + std::to_string(frame + 1);
    EXPECT_EQ(frames[frame].top_row, place.top_row) << where;
    EXPECT_EQ(frames[frame].column, wanted[frame].column) << where;
  }
  // A letter needs 65 - target + 1 frames, both ends included: the I, resting at column 21, takes
  // 45.
  EXPECT_EQ(frames.size(), 315U);
  EXPECT_EQ(updates.back().at_ns, updates[start].at_ns) << "the slide has no pause";
}

TEST_F(SlideLogoTest, TheLettersRestInPlaceOnBlanksAndNothingReachesPastColumn75) {
  // What the screen must hold: each glyph at its target in its attribute,
  // later letters over earlier ones.
  Cells expected{};
  // Cells that no letter covers keep this attribute, and the comparison below uses it to tell them
  // from resting letters.
  expected.fill(ScreenCell{' ', kTitlePageBlank});
  // The order of the table matters here: where two letters overlap, the later one must overwrite
  // the earlier, as on the screen.
  for (std::size_t index = 0; index < LogoLetters.size(); ++index) {
    const LogoLetterPlace& place = kLogoLetterPlaces[index];
    for (int row = 0; row < show::kGlyphRows; ++row) {
      const std::string_view bytes = LogoLetters[index].glyph->rows[row].View();
      for (int column = 0; column < place.width; ++column) {
        expected[static_cast<std::size_t>(
            CellIndex(place.top_row + row, place.target_column + column))] =
            ScreenCell{static_cast<std::uint8_t>(bytes[column]), place.attribute};
      }
    }
  }
  const Screen& screen = machine.console.screen();
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const ScreenCell& wanted = expected[static_cast<std::size_t>(CellIndex(row, column))];
      const ScreenCell& cell = screen.Cell(row, column);
      const bool letter_row = (row >= 3 && row <= 7) || (row >= 9 && row <= 13);
      // Column 75 is the right edge of the first frame. A blank left by a passing letter keeps
      // that letter's attribute, so only the code can be checked in this area; everywhere else the
      // whole cell must match.
      if (letter_row && column >= 2 && column <= 75 && wanted.attribute == kTitlePageBlank) {
        // Crossed by a sliding letter: blank, in whichever letter's colour.
        EXPECT_EQ(cell.code, ' ') << "row " << row << ", column " << column;
      } else {
        EXPECT_EQ(cell, wanted) << "row " << row << ", column " << column;
      }
    }
  }

  int rightmost = 0;
  for (std::size_t index = start; index < recording.Updates().size(); ++index) {
    for (const CellChange& change : recording.Updates()[index].changes) {
      rightmost = std::max(rightmost, change.column);
    }
  }
  EXPECT_EQ(rightmost, 75) << "letter 1's first frame, at column 65, is 11 cells wide";
  // The last letter drawn stands on rows 9 to 13, so its final line end leaves the cursor on row
  // 14, with that letter's colour still set.
  EXPECT_EQ(screen.Cursor(), (CursorState{14, 1, false}));
  EXPECT_EQ(screen.CurrentAttribute(), 0x09);
}

TEST_F(SlideLogoTest, TheIHoldsColumn21OverTheBlankLastColumnOfTheA) {
  const Screen& screen = machine.console.screen();
  for (int row = 0; row < show::kGlyphRows; ++row) {
    const ScreenCell& cell = screen.Cell(3 + row, 21);
    EXPECT_EQ(cell.attribute, 0x0C) << "row " << 3 + row;
    EXPECT_EQ(cell.code, static_cast<std::uint8_t>(LogoLetters[2].glyph->rows[row].View()[0]));
  }
  EXPECT_EQ(screen.Cell(3, 29).code, ' ') << "column 29 parts the I from the R";
}

}  // namespace
}  // namespace hairylark::testing
