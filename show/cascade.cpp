#include "show/cascade.h"

#include "show/picture.h"

namespace hairylark::show {

namespace {

constexpr PictureRow kCascadeBlock = Row({2 * kFullBlock});
constexpr int kStairs = 7;
constexpr int kBottomRow = 21;

}  // namespace

void DrawColourCascade(Console& console) {
  int column = 48;
  int colour = 9;
  int top = kBottomRow;
  for (int stair = 1; stair <= kStairs; ++stair) {
    for (int row = kBottomRow; row >= top; --row) {
      // The foreground alone: the background stays the black the caption left.
      console.SetColour(colour);
      PrintAt(console, row, column, kCascadeBlock);
      console.PauseSeconds(kCascadeStepSeconds);
    }
    colour += 1;
    top -= 1;
    column -= 2;
  }
}

}  // namespace hairylark::show
