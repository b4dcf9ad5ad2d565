#include "hairylark/program.h"
#include "show/show.h"

int main() {
  return hairylark::RunProgram("HAIRYLAR", hairylark::show::RunShow);
}
