#include "board/board.h"
#include "hairylark/program.h"

int main() {
  return hairylark::RunProgram("FLIPSIE", hairylark::board::RunBoard);
}
