#include "show/panels.h"

#include <array>

#include "show/picture.h"

namespace hairylark::show {

namespace {

// clang-format off

// The computer, columns 50-76: a light grey monitor (rows 1-5) whose dark
// screen shows the credits, on a base (rows 6-7) with two knobs, a vent and
// a blinking red power light.
constexpr ByteRun kMargin = 4 * kBlank;      // beside the monitor
constexpr ByteRun kVent = 4 * kLightLine;    // on the base, right of the knobs
constexpr auto kMonitorTop    = Row({kMargin, kFullBlock, 17 * kUpperHalf, kFullBlock, kMargin});
constexpr auto kMonitorSides  = Row({kMargin, kFullBlock, 17 * kBlank,     kFullBlock, kMargin});
constexpr auto kMonitorBottom = Row({kMargin, kFullBlock, 17 * kLowerHalf, kFullBlock, kMargin});
constexpr auto kBaseTop       = Row({kFullBlock, 4 * kBlank, "o", 2 * kBlank, "o", 10 * kBlank,
                                     kVent, 3 * kBlank, kFullBlock});
constexpr auto kBaseBottom    = Row({kFullBlock, 18 * kBlank,
                                     kVent, 3 * kBlank, kFullBlock});
constexpr auto kPowerLight    = Row({kDegreeSign});
constexpr std::string_view kProgrammedBy = " PROGRAMMED BY:";
constexpr std::string_view kFirstNames   = "   GIZMO GUS & ";
constexpr std::string_view kSecondName   = "    QUOKKA     ";

// The motto sign, rows 17-21, columns 1-27: a brown board between two
// posts, the left one medium then light shade, the right one mirrored.
constexpr auto kLeftPost  = Row({kLineBranchRight, kMediumShade, kLightShade, kLineBranchLeft});
constexpr auto kRightPost = Row({kLineBranchRight, kLightShade, kMediumShade, kLineBranchLeft});
constexpr std::array<PictureRow, 5> kSignRows = {
    Row({kBlank, kLowerHalf, 23 * kFullBlock,                                kLowerHalf, kBlank}),
    Row({kBlank, kLeftPost,  7 * kBlank, "WE",         8 * kBlank,           kRightPost, kBlank}),
    Row({kBlank, kLeftPost,  3 * kBlank, "DISTRIBUTE", 4 * kBlank,           kRightPost, kBlank}),
    Row({kBlank, kLeftPost,  4 * kBlank, "ANYTHING",   5 * kBlank,           kRightPost, kBlank}),
    Row({kBlank, 4 * kFullBlock,         17 * kLowerHalf,                4 * kFullBlock, kBlank}),
};
constexpr int kSignTopRow = 17;

// The producer's frame: blocks of two full blocks in two blinking colours.
constexpr PictureRow kCheckerBlock = Row({2 * kFullBlock});

// clang-format on

static_assert(kMonitorTop.Size() == 27 && kMonitorSides.Size() == 27 &&
              kMonitorBottom.Size() == 27 && kBaseTop.Size() == 27 && kBaseBottom.Size() == 27);
static_assert(kSignRows[0].Size() == 27 && kSignRows[1].Size() == 27 && kSignRows[2].Size() == 27 &&
              kSignRows[3].Size() == 27 && kSignRows[4].Size() == 27);

struct CheckerColour {
  int foreground = 0;
  int background = 0;
};
constexpr CheckerColour kCheckerA{18, 1};  // blinking green on blue
constexpr CheckerColour kCheckerB{17, 2};  // blinking blue on green

constexpr int kFrameTop = 17;
constexpr int kFrameBottom = 21;
constexpr int kFrameLeft = 60;
constexpr int kFrameRight = 78;
constexpr int kCheckerStep = 4;  // an A block and a B block

void DrawCheckerBlock(Console& console, CheckerColour colour, int row, int column) {
  console.SetColour(colour.foreground, colour.background, 0);
  PrintAt(console, row, column, kCheckerBlock);
}

// An edge row of the frame: A, B, A, B, ... from the left corner on.
void DrawCheckerEdge(Console& console, int row) {
  for (int column = kFrameLeft; column <= kFrameRight - 2; column += kCheckerStep) {
    DrawCheckerBlock(console, kCheckerA, row, column);
    DrawCheckerBlock(console, kCheckerB, row, column + 2);
  }
}

}  // namespace

void DrawProgrammerPanel(Console& console) {
  console.SetColour(7, 0, 0);
  PrintAt(console, 1, 50, kMonitorTop);
  for (int row = 2; row <= 4; ++row) {
    PrintAt(console, row, 50, kMonitorSides);
  }
  PrintAt(console, 5, 50, kMonitorBottom);

  console.SetColour(0, 7, 0);
  PrintAt(console, 6, 50, kBaseTop);
  PrintAt(console, 7, 50, kBaseBottom);

  console.SetColour(20, 7, 0);
  PrintAt(console, 7, 56, kPowerLight);

  console.SetColour(31, 0, 0);
  PrintAt(console, 2, 56, kProgrammedBy);
  console.SetColour(9, 0, 0);
  PrintAt(console, 3, 56, kFirstNames);
  console.SetColour(9, 0, 0);
  PrintAt(console, 4, 56, kSecondName);
}

void DrawProducerPanel(Console& console) {
  DrawCheckerEdge(console, kFrameTop);
  // The sides, each row starting with the colour the checkerboard gives it.
  DrawCheckerBlock(console, kCheckerB, 18, kFrameLeft);
  DrawCheckerBlock(console, kCheckerA, 18, kFrameRight);
  DrawCheckerBlock(console, kCheckerA, 19, kFrameLeft);
  DrawCheckerBlock(console, kCheckerB, 19, kFrameRight);
  DrawCheckerBlock(console, kCheckerB, 20, kFrameLeft);
  DrawCheckerBlock(console, kCheckerA, 20, kFrameRight);
  DrawCheckerEdge(console, kFrameBottom);

  console.SetColour(13, 0, 0);
  PrintAt(console, 18, 64, "EXECUTIVE");
  PrintAt(console, 19, 64, "  PRODUCER:");
  console.SetColour(14, 0, 0);
  PrintAt(console, 20, 64, "    GIZMO GUS");
}

void DrawMottoPanel(Console& console) {
  console.SetColour(6, 0, 0);
  for (std::size_t row = 0; row < kSignRows.size(); ++row) {
    PrintAt(console, kSignTopRow + static_cast<int>(row), 1, kSignRows[row]);
  }

  // The words once more, in yellow, on exactly the cells of their brown copy.
  console.SetColour(14, 0, 0);
  PrintAt(console, 18, 13, "WE");
  PrintAt(console, 19, 9, "DISTRIBUTE");
  PrintAt(console, 20, 10, "ANYTHING");
}

}  // namespace hairylark::show
