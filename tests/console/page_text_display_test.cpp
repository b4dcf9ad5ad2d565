// The page as text, for a terminal that cannot place its cursor: a whole
// page at each key wait on a page not printed yet, and at the end.

#include "hairylark/page_text_display.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "hairylark/simulated.h"

namespace hairylark {
namespace {

// A page whose rows are all empty but the ones given (1-based).
std::string Page(const std::map<int, std::string>& rows) {
  std::string page;
  for (int row = 1; row <= kRows; ++row) {
    const auto found = rows.find(row);
    page += (found == rows.end() ? "" : found->second) + "\r\n";
  }
  return page;
}

std::string RunWithPageText(Charset charset) {
  SimulatedMachine machine;
  CapturedOutput output;
  PageTextDisplay display(output, charset);
  Console console("TEST", ConsoleDevices{display, machine.keys, machine.clock, machine.interrupts,
                                         machine.tune});
  machine.keys.Type("abc");
  try {
    console.SetTextWindow(1, 25);
    console.ClearScreen();
    console.Locate(2, 3, 0);
    console.PrintLine("\xdb\xdc\xdf ab   ");  // trailing blanks
    console.ReadKeys(1);
    console.ReadKeys(1);          // the same page: not printed again
    console.SetColour(20, 0, 0);  // blinking: shown with its character
    console.Locate(24, 79, 0);
    console.PrintLine("Z\a");
    console.ReadKeys(1);
    console.EndProgram();
  } catch (const ProgramEnd&) {
    display.HoldFinalPage(console.screen());  // nothing new since the last key wait
  }
  return output.Text();
}

TEST(PageTextDisplayTest, PrintsEachNewPageAtAKeyWaitAndRingsItsBells) {
  EXPECT_EQ(
      RunWithPageText(Charset::kUtf8),
      Page({{2, "  █▄▀ ab"}}) + "\a" + Page({{2, "  █▄▀ ab"}, {24, std::string(78, ' ') + "Z"}}));
}

TEST(PageTextDisplayTest, WithoutUtf8TheGlyphsAreAsciiStandIns) {
  EXPECT_EQ(
      RunWithPageText(Charset::kAscii),
      Page({{2, "  #_\" ab"}}) + "\a" + Page({{2, "  #_\" ab"}, {24, std::string(78, ' ') + "Z"}}));
}

TEST(PageTextDisplayTest, TheFinalPageIsPrintedWhenItChangedSinceTheLastKeyWait) {
  CapturedOutput output;
  PageTextDisplay display(output, Charset::kUtf8);
  Screen screen;
  screen.PrintLine("last words");
  display.HoldFinalPage(screen);
  EXPECT_EQ(output.Text(), Page({{1, "last words"}}));
}

}  // namespace
}  // namespace hairylark
