/*
 * Checks that pictures survive a round trip through PNG files, that failures name the file, and
 * that the renderer still draws a known page as it did before. One fixture screen feeds both the
 * round trip, drawn with the made-up font, and the comparison with a stored picture, which needs
 * the real VGA font and is skipped without it.
 */
#include "hairylark/png.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "hairylark/screen.h"
#include "tests/window/temp_directory.h"
#include "tests/window/test_font.h"

namespace hairylark {
namespace {

// A small page that shows what the renderer must get right: colours on
// backgrounds, line and block characters that join, the graphic forms of
// the control codes, a blinking mark and block, the border and the cursor.
Screen FixtureScreen() {
  Screen screen;
  screen.SetTextWindow(1, 25);
  screen.SetColour(7, 0, 1);
  screen.ClearScreen();
  screen.SetColour(14, 1);
  screen.Locate(2, 3, 0);
  screen.PrintLine("\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  screen.Locate(3, 3, 0);
  screen.PrintLine("\xBA HairyLark  \xBA");
  screen.Locate(4, 3, 0);
  screen.PrintLine("\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  for (int colour = 0; colour < 16; ++colour) {
    // The background is never the foreground's own low three bits, since 7 - n equals n for no
    // whole n: colour 3 stands on 4, colour 12 on 3. Two cells per colour, two columns apart,
    // leave no gap from column 3 to 34.
    screen.SetColour(colour, 7 - colour % 8);
    screen.Locate(6, 3 + 2 * colour, 0);
    screen.PrintLine("\xDB\xDC");
  }
  screen.SetColour(15, 0);
  screen.Locate(8, 3, 0);
  screen.PrintLine(
      "\x01\x02\x03\x04\x05\x06\x0E\x0F\x10\x11\x18\x19\x1A\x1B\x7F \xB0\xB1\xB2 "
      "\xE0\xE1\xE3\xE4 \x9B\x9C\x9D \xAB\xAC\xF1\xF6\xFB\xFD");
  // Adding 16 to a foreground makes it blink: 20 is colour 4 blinking, and 26 below is colour 10.
  screen.SetColour(20, 0);
  screen.Locate(10, 5, 0);
  screen.PrintLine("*");
  screen.SetColour(26, 4);
  screen.Locate(10, 7, 0);
  screen.PrintLine("\xDB\xDB blink");
  screen.SetColour(10, 0);
  screen.Locate(12, 3, 0);
  screen.PrintLine("Press any key");
  screen.SetCursorVisible(true);
  return screen;
}

class PngFiles : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so the folder is made and removed around
  // every one.
  testing::TempDirectory directory_{"png"};
};

TEST_F(PngFiles, ReadsBackWhatItWrote) {
  const Font font = testing::PatternFont();
  const Picture picture = RenderBothPhases(font, PageContent::Of(FixtureScreen()));
  const std::string path = directory_.File("page.png");
  std::string problem;
  ASSERT_TRUE(WritePng(picture, path, problem)) << problem;
  const std::optional<Picture> read = ReadPng(path, problem);
  ASSERT_TRUE(read) << problem;
  EXPECT_EQ(*read, picture);
}

TEST_F(PngFiles, SaysWhyAFileCannotBeWrittenOrRead) {
  std::string problem;
  Picture picture(4, 4);
  const std::string nowhere = directory_.File("no-such-folder/page.png");
  EXPECT_FALSE(WritePng(picture, nowhere, problem));
  // rfind with position 0 can match only at the start, so this asks whether the message begins
  // with the path.
  EXPECT_EQ(problem.rfind(nowhere + ": ", 0), 0U) << problem;
  EXPECT_FALSE(ReadPng(nowhere, problem));
  EXPECT_EQ(problem.rfind(nowhere + ": ", 0), 0U) << problem;
  const std::string not_png = directory_.File("text.png");
  std::FILE* file = std::fopen(not_png.c_str(), "w");
  std::fputs("not a picture\n", file);
  std::fclose(file);
  EXPECT_FALSE(ReadPng(not_png, problem));
  EXPECT_EQ(problem.rfind(not_png + ": ", 0), 0U) << problem;
}

// The fixture was made once by this renderer with console-data's VGA font
// and checked by eye; HAIRYLARK_UPDATE_FIXTURES=1 makes it anew.
TEST(PngFixture, FixtureScreenMatchesItsPicturePixelForPixel) {
  std::string problem;
  const std::optional<Font> font = LoadFontFile(kConsoleDataFontPath, problem);
  if (!font) {
    GTEST_SKIP() << problem << " (package console-data)";
  }
  const Picture picture = RenderBothPhases(*font, PageContent::Of(FixtureScreen()));
  const std::string fixture = std::string(HAIRYLARK_FIXTURES) + "/page-both-phases.png";
  if (std::getenv("HAIRYLARK_UPDATE_FIXTURES") != nullptr) {
    ASSERT_TRUE(WritePng(picture, fixture, problem)) << problem;
    // Skipping keeps a run that has just written the picture from passing as a comparison with it.
    GTEST_SKIP() << "wrote " << fixture;
  }
  const std::optional<Picture> expected = ReadPng(fixture, problem);
  ASSERT_TRUE(expected) << problem;
  // The loop reads both pictures by the same coordinates, so a difference in size must stop the
  // test first.
  ASSERT_EQ(expected->width_px, picture.width_px);
  ASSERT_EQ(expected->height_px, picture.height_px);
  int differing = 0;
  for (int y = 0; y < picture.height_px; ++y) {
    for (int x = 0; x < picture.width_px; ++x) {
      // Every differing pixel is counted, but only the first five are reported.
      if (!(picture.At(x, y) == expected->At(x, y)) && ++differing <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << " differs";
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace hairylark
