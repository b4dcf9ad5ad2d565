#pragma once
// Every step of the board program starts by honouring a pending break
// request, so a Ctrl-Break typed during a key wait acts right after it.

#include "hairylark/console.h"

namespace hairylark::board {

inline Console& Step(Console& console) {
  console.CheckBreak();
  return console;
}

}  // namespace hairylark::board
