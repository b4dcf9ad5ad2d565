// The board in kinds of terminal it may meet: smaller than the page, with
// only eight or sixteen colours, one that cannot place its cursor
// (TERM=dumb), one that says nothing of itself (TERM unset), and a locale
// that cannot show UTF-8. And the messages of the start, which must be
// readable before the page covers them.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux_session.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

class TerminalKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
};

// The board picture's character codes of a row, from its file.
std::string PictureCodes(int row) {
  const std::string file =
      ReadTextFile((std::filesystem::path(FLIPSIE_PATH).parent_path() / "GAMEGRID.FIG").string());
  std::string codes;
  for (int column = 1; column <= 80; ++column) {
    const std::size_t address = 7 + 2 * static_cast<std::size_t>((row - 1) * 80 + column - 1);
    codes.push_back(address < file.size() ? file[address] : ' ');
  }
  return codes;
}

// From the title page to the board: its key, then the board's heading.
bool ToTheBoard(TmuxSession& session) {
  if (!session.WaitForText("Presents:")) {  // what fits of the title page in any terminal here
    return false;
  }
  session.Type("x");
  return session.WaitForText(kBoardHeading);
}

// Ends the board from its title page: a key for the board, then Q.
void EndTheBoard(TmuxSession& session, const std::string& what) {
  ASSERT_TRUE(ToTheBoard(session)) << what << "\n" << session.Capture();
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0) << what;
  ExpectTerminalGivenBack(session, what);
}

TEST_F(TerminalKindsTest, ASmallerTerminalShowsTheTopLeftOfThePage) {
  TmuxSession::Options options = BoardOptions();
  options.width = 60;
  options.height = 20;
  TmuxSession session(BoardThenMark(), options);
  ASSERT_TRUE(session.WaitForText("Presents:"));
  EXPECT_EQ(session.Row(10), std::string(24, ' ') + "HairyLark Software Presents:");
  EXPECT_EQ(session.Row(13), std::string(29, ' ') + "One-Player Flipsie");
  EXPECT_EQ(session.Row(20), std::string(59, ' ') + "P") << "what fits of row 20";
  EndTheBoard(session, "60 x 20");

  // Even a terminal of a few cells runs the program to its end.
  options.width = 6;
  options.height = 2;
  TmuxSession tiny(BoardThenMark("printf xq | "), options);
  EXPECT_EQ(tiny.WaitForExit(), 0);
  EXPECT_EQ(tiny.TerminalModesAfter(), tiny.TerminalModesBefore());
}

TEST_F(TerminalKindsTest, ANonBlockingTerminalIsDrawnWhole) {
  // Large, so that one update is more than the terminal takes at once.
  TmuxSession::Options options = BoardOptions();
  options.width = 250;
  options.height = 80;
  TmuxSession session(BoardThenMark(ShellQuote(NONBLOCKING_PATH) + " "), options);
  ASSERT_TRUE(ToTheBoard(session)) << session.Capture();
  // The page in the middle: rows 28 to 52 of the terminal.
  EXPECT_NE(session.Row(28).find(kBoardHeading), std::string::npos);
  EXPECT_TRUE(session.WaitUntil([](const std::string& screen) {
    return RowOf(screen, 51).find("Q quits.") != std::string::npos && RowOf(screen, 53) == "";
  })) << "the board's help line, its last drawn row";
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  ExpectTerminalGivenBack(session, "non-blocking");
}

TEST_F(TerminalKindsTest, EightOrSixteenColours) {
  struct Case {
    const char* what;
    std::string term;
    std::string colour;  // HAIRYLARK_COLOUR, "" for unset
    // The pen of the board's light green heading.
    std::string foreground;
    std::set<int> attributes;
    bool bright_codes;  // whether SGR 90-97 are sent
  };
  const Case cases[] = {
      {"TERM=screen, eight colours in its terminfo", "screen", "", "92", {}, true},
      {"HAIRYLARK_COLOUR=16", "xterm-256color", "16", "92", {}, true},
      {"HAIRYLARK_COLOUR=8", "xterm-256color", "8", "32", {1}, false},
  };
  const std::regex bright("\x1b\\[(9[0-7]|10[0-7])m");
  for (const Case& c : cases) {
    TmuxSession::Options options = BoardOptions();
    options.term = c.term;
    if (!c.colour.empty()) {
      options.environment["HAIRYLARK_COLOUR"] = c.colour;
    }
    TmuxSession session(BoardThenMark(), options);
    ASSERT_TRUE(ToTheBoard(session)) << c.what;
    const std::string capture = session.Capture(/*with_escapes=*/true);
    const std::optional<SgrPen> pen = PenOf(capture, "HAIRYLARK SOFTWARE:");
    ASSERT_TRUE(pen) << c.what;
    EXPECT_EQ(pen->foreground, c.foreground) << c.what;
    EXPECT_EQ(pen->attributes, c.attributes) << c.what;
    EXPECT_EQ(std::regex_search(capture, bright), c.bright_codes) << c.what;
    session.Type("q");
    EXPECT_EQ(session.WaitForExit(), 0) << c.what;
    ExpectTerminalGivenBack(session, c.what);
  }
}

TEST_F(TerminalKindsTest, ADumbTerminalGetsEachPageAsTextAtEachKeyWait) {
  TmuxSession::Options options = BoardOptions();
  options.term = "dumb";
  options.height = 26;  // a page and the line after it
  TmuxSession session(BoardThenMark(), options);
  ASSERT_TRUE(session.WaitForText(kBoardTitle));
  EXPECT_TRUE(session.CursorNow().visible) << "never hidden: the terminal could not show it again";
  session.Type("x");
  ASSERT_TRUE(session.WaitForText(kBoardHeading));
  session.Type("A1");
  // The page printed at the next column key's wait: the board with the
  // piece and the echo.
  ASSERT_TRUE(session.WaitUntil([&](const std::string& screen) {
    return RowOf(screen, 7).rfind("A1", 0) == 0;
  })) << session.Capture();
  const std::string screen = session.Capture();
  EXPECT_NE(RowOf(screen, 1).find(kBoardHeading), std::string::npos) << screen;
  EXPECT_NE(RowOf(screen, 5).find("☺"), std::string::npos) << "the piece at row 5: " << screen;
  const std::string with_escapes = session.Capture(/*with_escapes=*/true);
  EXPECT_EQ(with_escapes.find("\x1b["), std::string::npos) << "no colours, no cursor moves";
  session.Type("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
}

TEST_F(TerminalKindsTest, AnUnsetTermIsTakenForAnAnsiTerminal) {
  TmuxSession::Options options = BoardOptions();
  options.term = "";
  TmuxSession session(BoardThenMark(), options);
  ASSERT_TRUE(session.WaitForText(kBoardTitle));
  EXPECT_EQ(session.Row(10), std::string(24, ' ') + "HairyLark Software Presents:");
  EXPECT_FALSE(session.CursorNow().visible);
  EndTheBoard(session, "TERM unset");
}

TEST_F(TerminalKindsTest, ALocaleWithoutUtf8GetsAsciiStandIns) {
  struct Case {
    const char* what;
    std::string locale;  // LC_ALL
    std::string lang;
  };
  const Case cases[] = {
      {"LC_ALL=C", "C", ""},
      {"LANG=de_DE.ISO-8859-1", "", "de_DE.ISO-8859-1"},
  };
  for (const Case& c : cases) {
    TmuxSession::Options options = BoardOptions();
    options.locale = c.locale;
    if (!c.lang.empty()) {
      options.environment["LANG"] = c.lang;
    }
    TmuxSession session(BoardThenMark(), options);
    ASSERT_TRUE(ToTheBoard(session)) << c.what;
    session.Type("A1");
    ASSERT_TRUE(session.WaitUntil([&](const std::string&) {
      return session.Row(7).rfind("A1", 0) == 0;
    })) << c.what;
    const std::string screen = session.Capture();
    for (const char ch : screen) {
      ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << c.what << ": only ASCII\n" << screen;
    }
    for (int row = 2; row <= 25; ++row) {
      if (row == 5 || row == 7) {
        continue;  // the piece, the echo
      }
      const std::string shown = RowOf(screen, row);
      const std::string codes = PictureCodes(row);
      // Where the picture has a character that is not a blank, the screen has one too.
      for (std::size_t column = 0; column < codes.size(); ++column) {
        const bool blank = codes[column] == ' ' || codes[column] == '\0' || codes[column] == '\xff';
        const char shows = column < shown.size() ? shown[column] : ' ';
        EXPECT_EQ(shows == ' ', blank) << c.what << ", row " << row << ", column " << column + 1;
      }
    }
    EXPECT_EQ(session.Row(5)[12], '@') << c.what << ": the piece";
    session.Type("q");
    EXPECT_EQ(session.WaitForExit(), 0) << c.what;
    ExpectTerminalGivenBack(session, c.what);
  }
}

TEST_F(TerminalKindsTest, TheMessagesOfTheStartAreReadableWhereverStandardErrorGoes) {
  const std::string warning =
      "HAIRYLARK_COLOUR: unknown value \"bogus\"; accepted values: auto, truecolor, 256, 16, 8; "
      "using auto";
  const std::string warning_start = warning.substr(0, 40);  // the whole one takes two rows
  TmuxSession::Options options = BoardOptions();
  options.environment["HAIRYLARK_COLOUR"] = "bogus";

  // On the terminal the page is drawn on: before the first page, which
  // covers it a second later.
  TmuxSession on_terminal(BoardThenMark(), options);
  std::string with_the_warning;
  ASSERT_TRUE(on_terminal.WaitUntil([&](const std::string& screen) {
    with_the_warning = screen;
    return screen.find(warning_start) != std::string::npos;
  })) << on_terminal.Capture();
  EXPECT_EQ(with_the_warning.find("Presents:"), std::string::npos) << "the page is not drawn yet\n"
                                                                   << with_the_warning;
  ASSERT_TRUE(on_terminal.WaitForText(kBoardTitle));
  EndTheBoard(on_terminal, "standard error on the terminal");

  // Anywhere else: at once.
  const TempDirectory folder("start-messages");
  const std::string errors = folder.File("errors.txt");
  TmuxSession to_file(BoardThenMark() + " 2>" + ShellQuote(errors), options);
  ASSERT_TRUE(to_file.WaitForText(kBoardTitle));
  EXPECT_EQ(ReadTextFile(errors), warning + "\n") << "while the program runs";
  EndTheBoard(to_file, "standard error in a file");
}

}  // namespace
}  // namespace hairylark::testing
