#pragma once
// FLIPSIE, the one-player board: a title page, then the board picture from
// the screen image file GAMEGRID.FIG (board/board_picture_search.h) with the
// heading over it, then the move entry loop (board/move_loop.h).

#include "board/board_picture_search.h"
#include "board/screen_image.h"
#include "hairylark/console.h"
#include "hairylark/errors.h"

namespace hairylark::board {

inline constexpr const char* kBoardPictureFile = "GAMEGRID.FIG";

// The address a fatal error report names: the segment is 0x0B00 plus the
// operation (1 ShowTitlePage, 2 ShowBoard, 3 RunMoveLoop), the offset the
// step within it times 0x100 plus the step of the operation it called. A
// failed load is ShowBoard's step 2 and the load's own step: 0B02:0201 the
// open, 0B02:0202 the head, 0B02:0203 the data.
CodeAddress LoadFailureAddress(LoadStep step);

// The whole program: ShowTitlePage, then ShowBoard, which ends in the move
// loop. RunBoard looks for the board picture in the current directory only,
// as the PC did; RunBoardFrom as `search` says.
void RunBoard(Console& console);
void RunBoardFrom(Console& console, BoardPictureSearch& search);

// Draws the title page and waits for one key, whatever it is.
void ShowTitlePage(Console& console);

// Clears the screen, loads the board picture (a failed load ends the
// program with the fatal error report), writes the heading and runs the
// move loop, which never returns.
[[noreturn]] void ShowBoard(Console& console, BoardPictureSearch& search);

}  // namespace hairylark::board
