/*
 * Draws text pages of 80 by 25 cells into pictures and checks their pixels, both for whole
 * drawings and for step-by-step updates. The tests build a page with BlankPage and SetCell, render
 * it with a patterned test font, and read pixels back through CellPixel. RenderPage is checked
 * against literal colours and then serves as the reference for RenderBothPhases and for
 * PageRenderer. PageRenderer keeps its picture between calls: Draw returns one region around what
 * changed, and Damage lists the smaller rectangles of that same Draw. The last test checks how a
 * time in nanoseconds maps to the blink phases.
 */
#include "hairylark/page_picture.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/pc_colours.h"
#include "tests/window/test_font.h"

namespace hairylark {
namespace {

using testing::PatternFont;
using testing::PcColour;

// CellPixel adds this margin, so it fits only pictures rendered with the default margin, not those
// given a margin of their own.
constexpr int kMargin = kDefaultBorderMarginPx;

// An attribute holds the foreground in its low four bits, the background in bits 4 to 6 and
// blinking in bit 7. 0x07 is therefore light grey on black, not blinking.
PageContent BlankPage() {
  PageContent page;
  page.cells.fill(ScreenCell{kBlank, 0x07});
  return page;
}

// Rows and columns count from 1, as on the PC's screen. Code and attribute are both replaced.
void SetCell(PageContent& page, int row, int column, std::uint8_t code, std::uint8_t attribute) {
  page.cells[static_cast<std::size_t>(CellIndex(row, column))] = ScreenCell{code, attribute};
}

// The colour of pixel (x, y) of the cell at row, column.
Rgb CellPixel(const Picture& picture, int row, int column, int x, int y) {
  // Cells are 8 by 16 pixels. Pixel (0, 0) of row 2, column 3 is 16 pixels right of the margin and
  // 16 below it.
  return picture.At(kMargin + (column - 1) * kGlyphWidthPx + x,
                    kMargin + (row - 1) * kGlyphHeightPx + y);
}

TEST(PagePicture, IsThePagePlusTheBorderMargin) {
  const Font font = PatternFont();
  const Picture framed = RenderPage(font, BlankPage());
  EXPECT_EQ(framed.width_px, 640 + 2 * kMargin);
  EXPECT_EQ(framed.height_px, 400 + 2 * kMargin);
  // The last argument is the margin. With 0 the picture is the page alone: 80 cells of 8 pixels by
  // 25 cells of 16.
  const Picture bare = RenderPage(font, BlankPage(), BlinkPhase{}, 0);
  EXPECT_EQ(bare.width_px, 640);
  EXPECT_EQ(bare.height_px, 400);
  EXPECT_EQ(bare.rgba.size(), 640U * 400U * 4U);
  // Each pixel takes four bytes, and byte 3 is the alpha of the first one.
  EXPECT_EQ(bare.rgba[3], 0xFF) << "pixels are opaque";
}

TEST(PagePicture, DrawsEachGlyphInItsForegroundOnItsBackground) {
  struct Case {
    int row;
    int column;
    std::uint8_t code;
    std::uint8_t attribute;
    Rgb ink;
    Rgb paper;
  };
  // The four corner cells catch an offset that is wrong at one side only, and codes 0x00 and 0xFF
  // are the ends of the font. In 0x46 the background is 4 (red) and the ink 6, which the PC shows
  // as brown: its green is 0x55, not 0xAA.
  const Case cases[] = {
      {1, 1, 'A', 0x07, {0xAA, 0xAA, 0xAA}, {0x00, 0x00, 0x00}},
      {1, 80, 0x01, 0x1E, {0xFF, 0xFF, 0x55}, {0x00, 0x00, 0xAA}},
      {25, 1, 0xB3, 0x46, {0xAA, 0x55, 0x00}, {0xAA, 0x00, 0x00}},
      {25, 80, 0xFE, 0x7F, {0xFF, 0xFF, 0xFF}, {0xAA, 0xAA, 0xAA}},
      {13, 40, 0x00, 0x2C, {0xFF, 0x55, 0x55}, {0x00, 0xAA, 0x00}},
      {7, 9, 0xFF, 0x58, {0x55, 0x55, 0x55}, {0xAA, 0x00, 0xAA}},
  };
  const Font font = PatternFont();
  PageContent page = BlankPage();
  for (const Case& c : cases) {
    SetCell(page, c.row, c.column, c.code, c.attribute);
  }
  const Picture picture = RenderPage(font, page);
  for (const Case& c : cases) {
    for (int y = 0; y < kGlyphHeightPx; ++y) {
      for (int x = 0; x < kGlyphWidthPx; ++x) {
        // The expected shape is asked of the same font that drew it, so the test does not depend
        // on what the pattern looks like. ASSERT stops at the first wrong pixel instead of
        // reporting up to 128 for a cell.
        ASSERT_EQ(CellPixel(picture, c.row, c.column, x, y),
                  font.Ink(c.code, x, y) ? c.ink : c.paper)
            << "cell " << c.row << "," << c.column << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(PagePicture, EveryForegroundAndBackgroundIsThePcsColour) {
  const Font font = PatternFont();
  PageContent page = BlankPage();
  for (int colour = 0; colour < 16; ++colour) {
    // 0xDB is the full block, so each pixel of the cell is foreground. Colour 0 goes to column 1,
    // since columns start there.
    SetCell(page, 1, colour + 1, 0xDB, static_cast<std::uint8_t>(colour));
  }
  for (int colour = 0; colour < 8; ++colour) {
    // A blank shows only its background. There are eight of these because bit 7 means blinking;
    // colour 4 gives the attribute 0x4F, and the white ink must not appear.
    SetCell(page, 2, colour + 1, kBlank, static_cast<std::uint8_t>(colour << 4 | 0x0F));
  }
  const Picture picture = RenderPage(font, page);
  for (int colour = 0; colour < 16; ++colour) {
    // Pixel (4, 8) is near the middle of the cell, away from its neighbours.
    EXPECT_EQ(CellPixel(picture, 1, colour + 1, 4, 8), PcColour(colour)) << "foreground " << colour;
  }
  for (int colour = 0; colour < 8; ++colour) {
    EXPECT_EQ(CellPixel(picture, 2, colour + 1, 4, 8), PcColour(colour)) << "background " << colour;
  }
}

TEST(PagePicture, BlinkingCellsShowTheirGlyphOnlyInTheOnPhase) {
  struct Case {
    std::uint8_t attribute;
    bool blink_on;
    Rgb block;  // what a full block shows
  };
  const Rgb black{0x00, 0x00, 0x00};
  const Rgb yellow{0xFF, 0xFF, 0x55};
  const Rgb blue{0x00, 0x00, 0xAA};
  const Rgb grey{0xAA, 0xAA, 0xAA};
  const Case cases[] = {
      {0x0E, true, yellow}, {0x0E, false, yellow},  // no blink bit: the phase does not matter
      {0x8E, true, yellow}, {0x8E, false, black},   // blinking yellow on black
      {0x9E, true, yellow}, {0x9E, false, blue},    // blinking yellow on blue
      {0xF1, true, blue},   {0xF1, false, grey},    // bit 7 blinks; the background stays 0-7
  };
  const Font font = PatternFont();
  for (const Case& c : cases) {
    PageContent page = BlankPage();
    SetCell(page, 5, 10, 0xDB, c.attribute);
    // Only the phase of the cells varies here; the cursor's phase stays on.
    const Picture picture = RenderPage(font, page, BlinkPhase{c.blink_on, true});
    for (int y = 0; y < kGlyphHeightPx; ++y) {
      for (int x = 0; x < kGlyphWidthPx; ++x) {
        // A full block has no paper pixels of its own, so in the off phase the whole cell must
        // turn to its background. For 0x9E that is blue, not black.
        ASSERT_EQ(CellPixel(picture, 5, 10, x, y), c.block)
            << "attribute " << int{c.attribute} << " blink " << c.blink_on;
      }
    }
  }
}

TEST(PagePicture, FillsTheMarginWithTheBorderColour) {
  const Font font = PatternFont();
  for (int border = 0; border < 16; ++border) {
    PageContent page = BlankPage();
    page.border = border;
    // A white block in the first cell marks where the page begins, for the check after the loop.
    SetCell(page, 1, 1, 0xDB, 0x0F);
    const Picture picture = RenderPage(font, page);
    const Rgb expected = PcColour(border);
    const int right = picture.width_px - 1;
    const int bottom = picture.height_px - 1;
    // The four corners of the picture, then one pixel on each side that touches the page. As right
    // is the width less 1, right - kMargin + 1 equals kMargin + 640, the first column past the
    // page; the bottom works the same way with 400.
    for (const auto& [x, y] : {std::pair{0, 0},
                               {right, 0},
                               {0, bottom},
                               {right, bottom},
                               {kMargin - 1, kMargin},
                               {kMargin, kMargin - 1},
                               {right - kMargin + 1, 200},
                               {300, bottom - kMargin + 1}}) {
      ASSERT_EQ(picture.At(x, y), expected) << "border " << border << " at " << x << "," << y;
    }
    EXPECT_EQ(picture.At(kMargin, kMargin), (Rgb{0xFF, 0xFF, 0xFF})) << "the page starts inside";
  }
}

TEST(PagePicture, DrawsTheCursorAsAnUnderlineInTheCellsForeground) {
  struct Case {
    bool visible;
    bool cursor_on;
    int column;        // as the screen keeps it: 81 after a full row
    int drawn_column;  // 0: no cursor
  };
  const Case cases[] = {
      {true, true, 12, 12}, {true, false, 12, 0}, {false, true, 12, 0},
      {true, true, 81, 80}, {true, true, 1, 1},
  };
  const Font font = PatternFont();
  const Rgb red{0xAA, 0x00, 0x00};
  const Rgb blue{0x00, 0x00, 0xAA};
  for (const Case& c : cases) {
    PageContent page = BlankPage();
    // The whole row is red on blue without a glyph, so an underline in a wrong column shows up as
    // red where blue is expected.
    for (int column = 1; column <= kColumns; ++column) {
      SetCell(page, 6, column, kBlank, 0x14);  // red on blue
    }
    page.cursor = CursorState{6, c.column, c.visible};
    const Picture picture = RenderPage(font, page, BlinkPhase{true, c.cursor_on});
    for (int column = 1; column <= kColumns; ++column) {
      for (int y = 0; y < kGlyphHeightPx; ++y) {
        // Both cursor lines are included in the underline. A drawn_column of 0 matches no column,
        // since they start at 1, so the whole row must then be blue.
        const bool underline =
            column == c.drawn_column && y >= kCursorTopPx && y <= kCursorBottomPx;
        ASSERT_EQ(CellPixel(picture, 6, column, 3, y), underline ? red : blue)
            << "cursor at " << c.column << ", column " << column << " row " << y;
      }
    }
  }
}

TEST(PagePicture, BothPhasesStandSideBySide) {
  const Font font = PatternFont();
  PageContent page = BlankPage();
  // A blinking block and a visible cursor give both kinds of blinking something to change between
  // the two halves.
  SetCell(page, 3, 3, 0xDB, 0x8C);
  page.cursor = CursorState{4, 4, true};
  const Picture both = RenderBothPhases(font, page);
  const Picture on = RenderPage(font, page, BlinkPhase{true, true});
  const Picture off = RenderPage(font, page, BlinkPhase{false, false});
  ASSERT_EQ(both.width_px, 2 * on.width_px);
  ASSERT_EQ(both.height_px, on.height_px);
  // If the two phases looked the same, swapped halves or one half drawn twice would pass the loop
  // below.
  ASSERT_NE(on, off);
  for (int y = 0; y < on.height_px; ++y) {
    for (int x = 0; x < on.width_px; ++x) {
      ASSERT_EQ(both.At(x, y), on.At(x, y));
      ASSERT_EQ(both.At(on.width_px + x, y), off.At(x, y));
    }
  }
}

// The right and bottom edges are exclusive, so an empty rectangle copies nothing. Nothing is
// clipped: the rectangle has to lie inside both pictures.
void CopyRect(const Picture& from, Picture& to, const PixelRect& rect) {
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      to.Set(x, y, from.At(x, y));
    }
  }
}

// The window draws by small updates; after each one its picture must be
// the one a full drawing gives, and the reported region must hold every
// pixel that changed. A display that copies only the damaged rectangles
// (the browser's canvas) must end up with the same picture.
TEST(PageRenderer, UpdatesMatchAFullDrawingAfterEveryStep) {
  const Font font = PatternFont();
  // The fixed seed repeats the same steps on each run, so a step number in a failure can be found
  // again. Another standard library may draw other numbers from it.
  std::mt19937 random(7);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  PageRenderer renderer(font);
  PageContent page = BlankPage();
  BlinkPhase phase{};
  // Taken before the first Draw, so that Draw too must report each pixel that differs from the
  // renderer's initial picture.
  Picture before = renderer.picture();
  Picture canvas = before;
  for (int step = 0; step < 100; ++step) {
    switch (pick(0, 5)) {
      case 0:
      case 1:
        for (int n = pick(1, 20); n > 0; --n) {
          SetCell(page, pick(1, kRows), pick(1, kColumns), static_cast<std::uint8_t>(pick(0, 255)),
                  static_cast<std::uint8_t>(pick(0, 255)));
        }
        break;
      case 2:
        // The column may be 81, the place after a full row, and about one cursor in four is
        // hidden.
        page.cursor = CursorState{pick(1, kRows), pick(1, kColumns + 1), pick(0, 3) != 0};
        break;
      case 3:
        phase.cells_on = !phase.cells_on;
        break;
      case 4:
        phase.cursor_on = !phase.cursor_on;
        // The cell under the cursor changes as the cursor blinks.
        SetCell(page, page.cursor.row, std::min(page.cursor.column, kColumns), 0xDB,
                static_cast<std::uint8_t>(pick(0, 255)));
        break;
      default:
        page.border = pick(0, 15);
        break;
    }
    const PixelRect changed = renderer.Draw(page, phase);
    const Picture& after = renderer.picture();
    ASSERT_EQ(after, RenderPage(font, page, phase)) << "step " << step;
    // Only the reported region may differ from the picture before.
    Picture patched = before;
    // The old picture with only the reported region copied in must equal the new one. It is made
    // afresh at each step, while canvas lives on damage rectangles alone from the start.
    CopyRect(after, patched, changed);
    ASSERT_EQ(patched, after) << "step " << step << ": a pixel changed outside the region";
    // Starts empty, so the first Union has to give that rectangle itself and not one stretched to
    // (0, 0). With no damage it stays empty and must equal what Draw returned.
    PixelRect damaged;
    for (const PixelRect& rect : renderer.Damage()) {
      CopyRect(after, canvas, rect);
      damaged = damaged.Union(rect);
    }
    ASSERT_EQ(canvas, after) << "step " << step << ": a pixel changed outside the damage";
    EXPECT_EQ(damaged, changed) << "step " << step;
    // This is a copy, so it keeps the pixels of this step for comparison after the next Draw.
    before = after;
  }
}

TEST(PageRenderer, ReportsNothingWhenNothingChanged) {
  const Font font = PatternFont();
  PageRenderer renderer(font);
  PageContent page = BlankPage();
  SetCell(page, 2, 2, 'x', 0x07);
  page.cursor = CursorState{2, 2, true};
  EXPECT_FALSE(renderer.Draw(page, BlinkPhase{}).Empty());
  EXPECT_TRUE(renderer.Draw(page, BlinkPhase{}).Empty());
  // The cells' phase turns, but 0x07 has bit 7 clear, so the picture stays as it was.
  EXPECT_TRUE(renderer.Draw(page, BlinkPhase{false, true}).Empty()) << "no cell blinks";
  // When the cursor goes off, the whole cell is repainted, not just the underline. Row 2, column 2
  // begins 8 pixels right of the margin and 16 below it.
  EXPECT_EQ(renderer.Draw(page, BlinkPhase{false, false}),
            (PixelRect{kMargin + 8, kMargin + 16, 8, 16}))
      << "only the cell under the cursor";
}

// What a display copies after each change: the runs of neighbouring cells
// that were repainted, row by row; on a blink turn only the blinking cells.
TEST(PageRenderer, DamageIsEachRunOfRepaintedCells) {
  const Font font = PatternFont();
  // Gives the rectangle of count neighbouring cells in one row: cells(17, 60, 3) is 24 pixels wide
  // and 16 high.
  const auto cells = [](int row, int first_column, int count) {
    return PixelRect{kMargin + (first_column - 1) * kGlyphWidthPx,
                     kMargin + (row - 1) * kGlyphHeightPx, count * kGlyphWidthPx, kGlyphHeightPx};
  };
  PageRenderer renderer(font);
  PageContent page = BlankPage();
  for (const int column : {60, 61, 62, 78, 79, 80}) {
    SetCell(page, 17, column, 0xDB, 0x8E);  // blinking
  }
  // This cell follows row 17, column 80 directly in the page's cell order, so runs joined by index
  // alone would wrap from one row into the next.
  SetCell(page, 18, 1, 0xDB, 0x8E);
  SetCell(page, 17, 70, 'x', 0x07);  // not blinking, between them
  renderer.Draw(page, BlinkPhase{});
  ASSERT_EQ(renderer.Damage().size(), 1U) << "the first drawing is the whole picture";
  EXPECT_EQ(renderer.Damage()[0], (PixelRect{0, 0, 640 + 2 * kMargin, 400 + 2 * kMargin}));

  renderer.Draw(page, BlinkPhase{false, true});
  // The comparison includes the order: rows from top to bottom, and runs from left to right within
  // a row. The steady 'x' in column 70 is not among them.
  EXPECT_EQ(renderer.Damage(), (std::vector<PixelRect>{cells(17, 60, 3), cells(17, 78, 3),
                                                      cells(18, 1, 1)}))
      << "a run ends with its row";

  SetCell(page, 3, 5, 'a', 0x07);
  SetCell(page, 3, 6, 'b', 0x07);
  SetCell(page, 3, 9, 'c', 0x07);
  page.cursor = CursorState{25, 80, true};
  renderer.Draw(page, BlinkPhase{false, true});
  // Columns 5 and 6 join into one run, while the unchanged columns 7 and 8 keep 9 apart. A cursor
  // that appears adds only its own lines, after the cells: column 80 begins 79 * 8 pixels into the
  // page and row 25 begins 24 * 16 down.
  EXPECT_EQ(renderer.Damage(),
            (std::vector<PixelRect>{cells(3, 5, 2), cells(3, 9, 1),
                                    PixelRect{kMargin + 79 * 8, kMargin + 24 * 16 + kCursorTopPx,
                                              8, kCursorBottomPx - kCursorTopPx + 1}}));

  renderer.Draw(page, BlinkPhase{false, true});
  // Each Draw starts the list again, so the rectangles of the drawing before must be gone.
  EXPECT_TRUE(renderer.Damage().empty());
  page.border = 1;
  renderer.Draw(page, BlinkPhase{false, true});
  EXPECT_EQ(renderer.Damage().size(), 1U) << "a new border is the whole picture";
}

TEST(BlinkPhase, TurnsEvery16FramesForCellsAndEvery8ForTheCursor) {
  struct Case {
    std::int64_t at_ns;
    bool cells_on;
    bool cursor_on;
  };
  // The pairs one nanosecond apart show that a turn belongs to the new phase. Cells are on in even
  // phases: 101 is odd, so they are off, while the cursor has turned 202 times and is on again.
  const Case cases[] = {
      {0, true, true},
      {kCursorBlinkPhaseNs - 1, true, true},
      {kCursorBlinkPhaseNs, true, false},
      {kBlinkPhaseNs - 1, true, false},
      {kBlinkPhaseNs, false, true},
      {kBlinkPhaseNs + kCursorBlinkPhaseNs, false, false},
      {2 * kBlinkPhaseNs, true, true},
      {101 * kBlinkPhaseNs + 1, false, true},
  };
  // Sixteen frames at the PC's text rate of about 70 a second last about 0.229 s.
  EXPECT_NEAR(static_cast<double>(kBlinkPhaseNs) / kNanosPerSecond, 0.23, 0.005);
  for (const Case& c : cases) {
    const BlinkPhase phase = BlinkPhaseAt(c.at_ns);
    EXPECT_EQ(phase.cells_on, c.cells_on) << c.at_ns;
    EXPECT_EQ(phase.cursor_on, c.cursor_on) << c.at_ns;
  }
}

}  // namespace
}  // namespace hairylark
