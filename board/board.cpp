/*
 * Runs the program as two screens in a fixed order: a title page that holds until one key arrives,
 * then the board. Both entry points take this path and differ only in the search that finds the
 * picture. The heading and the move loop are reached only after a load without failure; a failed
 * one goes to ReportFatalError with an address built from the load's step.
 */
#include "board/board.h"

#include "board/move_loop.h"
#include "board/step.h"

namespace hairylark::board {

namespace {

constexpr std::uint16_t kBoardSegment = 0x0B00;
constexpr std::uint16_t kShowBoard = 2;
// Must match the place of the load among the Step calls in ShowBoard: ClearScreen takes the first,
// the bare Step before the load the second.
constexpr std::uint16_t kShowBoardLoadStep = 2;

}  // namespace

CodeAddress LoadFailureAddress(LoadStep step) {
  return CodeAddress{
      static_cast<std::uint16_t>(kBoardSegment + kShowBoard),
      static_cast<std::uint16_t>(kShowBoardLoadStep * 0x100 + static_cast<std::uint16_t>(step))};
}

void RunBoardFrom(Console& console, BoardPictureSearch& search) {
  ShowTitlePage(console);
  ShowBoard(console, search);
}

void RunBoard(Console& console) {
  BoardPictureSearch in_the_current_directory;
  RunBoardFrom(console, in_the_current_directory);
}

void ShowTitlePage(Console& console) {
  Step(console).SetTextWindow(1, 25);
  Step(console).SetColour(15, 0, 0);
  Step(console).ClearScreen();
  Step(console).Locate(10, 25, 0);
  console.PrintLine("HairyLark Software Presents:  ");
  Step(console).Locate(13, 30, 0);
  console.PrintLine("One-Player Flipsie");
  Step(console).Locate(20, 60, 0);
  console.PrintLine("Press Any Key . . .");
  Step(console).ReadKeys(1);
}

void ShowBoard(Console& console, BoardPictureSearch& search) {
  Step(console).ClearScreen();
  Step(console);
  if (const std::optional<LoadFailure> failure = search.Load(console, kBoardPictureFile)) {
    console.ReportFatalError(failure->code, LoadFailureAddress(failure->step));
  }
  // The heading comes after the load because the load fills the cell buffer and could overwrite
  // text already there.
  Step(console).SetColour(10, 0, 0);
  Step(console).Locate(1, 29, 0);
  console.PrintLine("HAIRYLARK SOFTWARE:  FLIPSIE");
  Step(console);
  RunMoveLoop(console);
}

}  // namespace hairylark::board
