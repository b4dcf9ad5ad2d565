#pragma once
// A row of the text screen as the text it shows, without the blanks after
// its last character: what the console's tests compare a row with.

#include <string>

#include "hairylark/screen.h"

namespace hairylark {

inline std::string RowText(const Screen& screen, int row) {
  std::string text = RowCodes(screen, row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace hairylark
