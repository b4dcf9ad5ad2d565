// The real program as a process: standard output redirected to a file and
// the keys from a pipe. It writes every row and every picture string, in
// order, each ending in CR LF, and ends with exit status 0.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "show/caption.h"
#include "show/logo.h"
#include "show/pages.h"
#include "tests/support/logo_slide.h"

namespace hairylark::testing {
namespace {

std::string Repeat(int count, char byte) {
  return std::string(static_cast<std::size_t>(count), byte);
}

// Any range whose elements convert to a string view will do, so tables of different lengths share
// this. The rows are copied into strings the list owns.
template <typename Rows>
void Append(std::vector<std::string>& lines, const Rows& rows) {
  for (const std::string_view row : rows) {
    lines.emplace_back(row);
  }
}

// Everything the show prints, in the order it prints it.
std::vector<std::string> ShowLines() {
  // The order of the statements below is the expected order of output, so a step moved in the show
  // has to move here too.
  std::vector<std::string> lines;
  lines.emplace_back(show::kConceptTitle);
  Append(lines, show::kConceptRows);
  lines.emplace_back(show::kLiabilityTitle);
  Append(lines, show::kLiabilityRows);
  lines.emplace_back(show::kOrderingTitle);
  Append(lines, show::kOrderingRows);
  Append(lines, show::kOrderingAddressRows);
  Append(lines, show::kOrderingClosingRows);
  // The first mark belongs to page 3 and is printed after its closing rows; the second opens page
  // 4. Each is a print of its own and so takes a whole line in the file.
  lines.emplace_back("*");
  lines.emplace_back("*");
  Append(lines, show::kFootnoteRows);

  // A letter is printed whole in every frame of its slide, so its rows recur once per frame.
  for (const LogoFrame& frame : LogoFrames()) {
    Append(lines, show::LogoLetters[frame.letter].glyph->rows);
  }

  // The expected bytes are CP437 codes, one byte per cell, not UTF-8. The pieces of the computer
  // add up to 27 cells a row: the sides are 4 + 1 + 17 + 1 + 4.
  const char kFull = '\xDB';
  const std::string blanks4 = Repeat(4, ' ');
  const std::string monitor_sides = blanks4 + kFull + Repeat(17, ' ') + kFull + blanks4;
  const std::string vent = Repeat(4, '\xC4');
  lines.push_back(blanks4 + kFull + Repeat(17, '\xDF') + kFull + blanks4);
  lines.insert(lines.end(), 3, monitor_sides);
  lines.push_back(blanks4 + kFull + Repeat(17, '\xDC') + kFull + blanks4);
  lines.push_back(kFull + Repeat(4, ' ') + "o  o" + Repeat(10, ' ') + vent + "   " + kFull);
  lines.push_back(kFull + Repeat(18, ' ') + vent + "   " + kFull);
  // The row before has a blank where this sign goes; it is printed separately because its colour
  // differs.
  lines.emplace_back("\xF8");
  lines.emplace_back(" PROGRAMMED BY:");
  lines.emplace_back("   GIZMO GUS & ");
  lines.emplace_back("    QUOKKA     ");

  const std::string block = Repeat(2, kFull);
  // The frame's 26 blocks are printed one at a time, two cells each.
  lines.insert(lines.end(), 26, block);
  lines.emplace_back("EXECUTIVE");
  lines.emplace_back("  PRODUCER:");
  lines.emplace_back("    GIZMO GUS");

  const std::string left_post = "\xC3\xB1\xB0\xB4";
  const std::string right_post = "\xC3\xB0\xB1\xB4";
  lines.push_back(std::string(" \xDC") + Repeat(23, kFull) + "\xDC ");
  lines.push_back(std::string(" ") + left_post + Repeat(7, ' ') + "WE" + Repeat(8, ' ') +
                  right_post + " ");
  lines.push_back(std::string(" ") + left_post + Repeat(3, ' ') + "DISTRIBUTE" + Repeat(4, ' ') +
                  right_post + " ");
  lines.push_back(std::string(" ") + left_post + Repeat(4, ' ') + "ANYTHING" + Repeat(5, ' ') +
                  right_post + " ");
  lines.push_back(std::string(" ") + Repeat(4, kFull) + Repeat(17, '\xDC') + Repeat(4, kFull) +
                  " ");
  // The words appear a second time, alone, for the yellow copies laid over the brown sign.
  lines.emplace_back("WE");
  lines.emplace_back("DISTRIBUTE");
  lines.emplace_back("ANYTHING");

  // Each step prints the last `length` characters, so the text enters end first and grows by one.
  // A text ending in "R E " gives " ", then "E ", " E " and "R E ".
  for (const std::string_view text : {show::kCaptionUpper, show::kCaptionLower}) {
    for (std::size_t length = 1; length <= text.size(); ++length) {
      lines.emplace_back(text.substr(text.size() - length));
    }
  }
  lines.insert(lines.end(), 28, block);
  return lines;
}

TEST(ProgramTest, RedirectedTheShowWritesEveryRowAndPictureStringEndingInCrLf) {
  // This has to be a writable array, since mkdtemp replaces the six X characters in place.
  char directory[] = "/tmp/hairylar-output-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string output = std::string(directory) + "/output";
  // Four page keys and the final one; the last two keys are a key without a
  // character and Enter.
  const std::string command = "printf 'ab\\000\\r\\n' | HAIRYLARK_AUDIO=off '" +
                              std::string(HAIRYLAR_PATH) + "' > '" + output + "'";
  // The shell reports the status of the last command in a pipe, so this is the show's exit status
  // and not that of printf.
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::ifstream file(output, std::ios::binary);
  std::ostringstream written;
  written << file.rdbuf();
  // The file goes first, as a directory can be removed only when empty. Both go before the
  // comparisons, which leave the test at the first failure.
  std::remove(output.c_str());
  std::remove(directory);

  std::vector<std::string> lines;
  const std::string text = written.str();
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    // Stopping here also protects the loop: npos + 2 wraps round to 1, and the search would start
    // over.
    ASSERT_NE(end, std::string::npos) << "the output ends without CR LF";
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  const std::vector<std::string> wanted = ShowLines();
  // Many wanted lines come from the show's own tables, so a row lost there would vanish from both
  // sides. The fixed total catches that.
  EXPECT_EQ(wanted.size(), 1759U);
  ASSERT_EQ(lines.size(), wanted.size());
  for (std::size_t line = 0; line < lines.size(); ++line) {
    ASSERT_EQ(lines[line], wanted[line]) << "line " << line + 1;
  }
}

}  // namespace
}  // namespace hairylark::testing
