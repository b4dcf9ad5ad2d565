/*
 * Hands RunBox to RunProgram, whose result becomes the process's exit status.
 */
#include <hairylark/program.h>

#include "box.h"

int main() {
  return hairylark::RunProgram("BOX", RunBox);
}
