#pragma once
// The text screen as plain text that people can read and diff: the 25 rows
// of characters (CP437 shown as Unicode), then the 25 rows of attributes
// with one key character per cell, then the key. Used for the test fixture
// of the show's title page.

#include <string>

#include "hairylark/screen.h"

namespace hairylark::tools {

std::string ScreenText(const Screen& screen);

}  // namespace hairylark::tools
