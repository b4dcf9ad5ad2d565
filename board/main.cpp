#include "board/board.h"
#include "console/program.h"

int main() {
  return hairylark::RunProgram("FLIPSIE", hairylark::board::RunBoard);
}
