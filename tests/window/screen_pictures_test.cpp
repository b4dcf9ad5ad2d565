// The picture tool runs both programs and photographs them at their key
// waits.

#include <gtest/gtest.h>

#include <cstdlib>

#include "hairylark/png.h"
#include "tests/e2e/tmux_session.h"
#include "tests/window/temp_directory.h"

namespace hairylark {
namespace {

// Pixel rows of one text row of the picture, compared with the same row of
// a page that holds only the given text.
void ExpectRowShows(const Picture& picture, const Font& font, int row, int column, int foreground,
                    const std::string& text) {
  Screen screen;
  screen.SetTextWindow(1, 25);
  screen.SetColour(foreground, 0, 0);
  screen.Locate(row, column, 0);
  screen.PrintLine(text);
  const Picture expected = RenderPage(font, PageContent::Of(screen));
  ASSERT_EQ(picture.width_px, expected.width_px);
  ASSERT_EQ(picture.height_px, expected.height_px);
  const int top = kDefaultBorderMarginPx + (row - 1) * kGlyphHeightPx;
  for (int y = top; y < top + kGlyphHeightPx; ++y) {
    for (int x = 0; x < picture.width_px; ++x) {
      ASSERT_EQ(picture.At(x, y), expected.At(x, y)) << "row " << row << " pixel " << x << "," << y;
    }
  }
}

TEST(ScreenPictures, PhotographsEachProgramWhileItWaitsForAKey) {
  std::string problem;
  const std::optional<Font> font = LoadPcFont(problem);
  if (!font) {
    GTEST_SKIP() << problem << " (packages console-data or unifont)";
  }
  const testing::TempDirectory output("pictures");
  const std::string command = testing::ShellQuote(SCREEN_PICTURES_PATH) + " --board-dir " +
                              testing::ShellQuote(BOARD_DIR) + " " +
                              testing::ShellQuote(output.path().string()) + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;

  const std::optional<Picture> concept_page = ReadPng(output.File("show-page-1.png"), problem);
  const std::optional<Picture> title = ReadPng(output.File("board-title.png"), problem);
  ASSERT_TRUE(concept_page) << problem;
  ASSERT_TRUE(title) << problem;
  ExpectRowShows(*concept_page, *font, 1, 27, 14, "HAIRYLARK SOFTWARE CONCEPT");
  ExpectRowShows(*title, *font, 10, 25, 15, "HairyLark Software Presents:  ");
}

}  // namespace
}  // namespace hairylark
