// A console program for the end-to-end tests: it draws a fixture screen
// (glyphs, colours, blinking cells, its process id), then shows the hex
// code of every key it reads until the key 'q', and then ends the way its
// argument says:
//
//   normal  EndProgram
//   fatal   a fatal error report
//   pause   a long PauseSeconds (to be ended by a break or a signal)
//   draw    drawing for ever (to be ended by a break or a signal)
//   abort   a crash by SIGABRT
//   segv    a crash by SIGSEGV

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hairylark/console.h"
#include "hairylark/program.h"

namespace {

using hairylark::Console;

constexpr int kKeysRow = 9;
constexpr std::size_t kKeysShown = 26;

// Row 2: one glyph per column; the last ones show as blanks, then a mark.
using std::string_view_literals::operator""sv;
constexpr std::string_view kGlyphRow =
    "\x01\x7f\xdb\xdc\xdf\xb0\xb1\xc4\xc3\xb4\xf8\x10\x11\x00\xff"
    "E"sv;

void DrawFixture(Console& console) {
  console.SetTextWindow(1, 25);
  console.SetColour(7, 0, 0);
  console.ClearScreen();
  console.Locate(1, 1, 0);
  console.PrintLine("GLYPHS:");
  console.Locate(2, 1, 0);
  console.PrintLine(kGlyphRow);
  for (int colour = 0; colour < 16; ++colour) {
    console.SetColour(colour, 0, 0);
    console.Locate(3, colour + 1, 0);
    console.PrintLine(std::string(1, static_cast<char>('A' + colour)));
  }
  for (int colour = 0; colour < 8; ++colour) {
    console.SetColour(15, colour, 0);
    console.Locate(4, colour + 1, 0);
    console.PrintLine("B");
  }
  console.SetColour(18, 1, 0);  // blinking green on blue
  console.Locate(5, 1, 0);
  console.PrintLine("\xdb\xdb");
  console.SetColour(17, 2, 0);  // blinking blue on green
  console.Locate(5, 3, 0);
  console.PrintLine("\xdb\xdb");
  console.SetColour(31, 0, 0);  // blinking bright white
  console.Locate(5, 6, 0);
  console.PrintLine("Z");
  console.SetColour(7, 0, 0);
  console.Locate(6, 1, 0);
  console.PrintLine("PID " + std::to_string(getpid()));
  console.SetColour(0, 7, 0);
  console.Locate(7, 1, 0);
  console.PrintLine("R");
  console.SetColour(7, 0, 0);
  console.Locate(8, 1, 0);
  console.PrintLine("KEYS:");
}

void End(Console& console, std::string_view how) {
  console.Locate(11, 1, 0);
  console.PrintLine("ENDING " + std::string(how));
  if (how == "fatal") {
    console.ReportFatalError(hairylark::ErrorCode::kIllegalFunctionCall,
                             hairylark::CodeAddress{0x1234, 0x0042});
  }
  if (how == "pause") {
    console.PauseSeconds(600.0F);
  }
  if (how == "draw") {
    for (int frame = 0;; ++frame) {
      console.CheckBreak();
      console.Locate(12, 1 + frame % 60, 0);
      console.PrintLine("DRAWING");
    }
  }
  if (how == "abort") {
    std::abort();
  }
  if (how == "segv") {
    std::raise(SIGSEGV);
  }
  console.EndProgram();
}

int RunProbe(std::string_view how) {
  return hairylark::RunProgram("PROBE", [how](Console& console) {
    DrawFixture(console);
    std::string shown;
    for (;;) {
      const std::string key = console.ReadKeys(1);
      console.CheckBreak();
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(key[0]));
      shown += hex;
      if (shown.size() > 3 * kKeysShown) {
        shown.erase(0, 3);
      }
      console.Locate(kKeysRow, 1, 0);
      console.PrintLine(shown);
      if (key == "q") {
        End(console, how);
      }
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  return RunProbe(argc > 1 ? argv[1] : "normal");
}
