// FLIPSIE installed into a prefix of its own and run from an empty
// directory, as a desktop launcher runs it from the home folder: the board
// from the installation's data directory, a board of one's own in the
// current directory first, and where there is none at all, the report and
// then one line on standard error that says where it looked.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "hairylark/cp437.h"
#include "tests/board/board_test_support.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/child_process.h"
#include "tests/support/installed_programs.h"
#include "tools/screen_picture.h"

namespace hairylark::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHeading = "HAIRYLARK SOFTWARE:  FLIPSIE";
constexpr const char* kPrompt = "Hit any key to return to system";

// A row of the cleared screen with a screen image file loaded, as a
// terminal shows it: each cell's character, trailing blanks left off.
std::string ShownRow(const std::string& file, int row) {
  const tools::Page cells = tools::DecodeScreenImage(file).picture.value().cells;
  std::string shown;
  for (int column = 1; column <= kColumns; ++column) {
    shown += Cp437Utf8(cells[static_cast<std::size_t>(CellIndex(row, column))].code);
  }
  return shown.substr(0, shown.find_last_not_of(' ') + 1);
}

class InstalledBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
    ASSERT_TRUE(programs_.installed());
    ASSERT_TRUE(fs::exists(InstalledBoard()));
    fs::create_directory(here_);
  }

  fs::path InstalledBoard() const { return fs::path(programs_.DataDirectory()) / "GAMEGRID.FIG"; }

  // FLIPSIE started in the empty directory, past its title page.
  std::unique_ptr<TmuxSession> StartInHere(const std::string& redirect_errors) {
    TmuxSession::Options options;
    options.environment = {{"HAIRYLARK_AUDIO", "off"}};
    options.working_directory = here_.string();
    auto session =
        std::make_unique<TmuxSession>(ShellQuote(programs_.Flipsie()) + redirect_errors, options);
    EXPECT_TRUE(session->WaitForText("Press Any Key . . .")) << session->Capture();
    session->Type("x");
    return session;
  }

  InstalledPrograms programs_{"installed-board"};
  fs::path here_ = fs::path(programs_.File("home"));
};

// A board of one's own: row 2 in letters, nothing else.
const std::string kOwnBoard =
    ScreenImageFile(board::ScreenImageHeader{0xFD, 0xB800, 160, 160}, PatternBytes(160));

TEST_F(InstalledBoardTest, TheCurrentDirectoryFirstThenTheInstalledBoard) {
  enum class Shows { kInstalledBoard, kOwnBoard, kReport };
  struct Case {
    const char* what;
    std::function<void(const fs::path& here, const fs::path& installed)> arrange;
    Shows shows;
    const char* report;  // its message line, for Shows::kReport
  };
  const Case cases[] = {
      {"no board here", [](const fs::path&, const fs::path&) {}, Shows::kInstalledBoard, ""},
      {"a board of one's own",
       [](const fs::path& here, const fs::path&) { WriteFile(here / "GAMEGRID.FIG", kOwnBoard); },
       Shows::kOwnBoard, ""},
      {"one's own in lower case",
       [](const fs::path& here, const fs::path&) { WriteFile(here / "gamegrid.fig", kOwnBoard); },
       Shows::kOwnBoard, ""},
      {"a directory of that name here",
       [](const fs::path& here, const fs::path&) { fs::create_directory(here / "GAMEGRID.FIG"); },
       Shows::kReport,
       "Path/File access error in line No line number in module FLIPSIE  at address 0B02:0201"},
      {"a short file here",
       [](const fs::path& here, const fs::path&) {
         WriteFile(here / "GAMEGRID.FIG", "\xFD\x01\x02");
       },
       Shows::kReport,
       "Bad file mode in line No line number in module FLIPSIE  at address 0B02:0202"},
      {"a short installed board",
       [](const fs::path&, const fs::path& installed) { WriteFile(installed, "\xFD"); },
       Shows::kReport,
       "Bad file mode in line No line number in module FLIPSIE  at address 0B02:0202"},
  };
  const std::string installed_board = ReadFile(InstalledBoard());
  const std::string errors = programs_.File("errors.txt");
  for (const Case& c : cases) {
    fs::remove_all(here_);
    fs::create_directory(here_);
    WriteFile(InstalledBoard(), installed_board);
    c.arrange(here_, InstalledBoard());

    const std::unique_ptr<TmuxSession> started = StartInHere(" 2>" + ShellQuote(errors));
    TmuxSession& session = *started;
    if (c.shows == Shows::kReport) {
      ASSERT_TRUE(session.WaitForText(kPrompt)) << c.what << "\n" << session.Capture();
      EXPECT_EQ(session.Row(2), std::string(c.report).substr(0, 80)) << c.what << ", what fits";
      EXPECT_EQ(session.TypeUntilExit("k"), 0) << c.what;
    } else {
      ASSERT_TRUE(session.WaitForText(kHeading)) << c.what << "\n" << session.Capture();
      const std::string& board = c.shows == Shows::kOwnBoard ? kOwnBoard : installed_board;
      for (int row = 2; row <= 25; ++row) {
        EXPECT_EQ(session.Row(row), ShownRow(board, row)) << c.what << ", row " << row;
      }
      session.Type("q");
      EXPECT_EQ(session.WaitForExit(), 0) << c.what;
    }
    EXPECT_EQ(ReadTextFile(errors), "") << c.what;
  }
}

TEST_F(InstalledBoardTest, NoBoardAnywhereIsTheReportThenOneLineOnStandardError) {
  fs::remove(InstalledBoard());
  const std::string where = fs::canonical(here_).string();
  const std::string data_directory = fs::weakly_canonical(programs_.DataDirectory()).string();

  // On the terminal: the report as ever; the line once the terminal is
  // given back, below the report.
  const std::unique_ptr<TmuxSession> started = StartInHere("");
  TmuxSession& session = *started;
  ASSERT_TRUE(session.WaitForText(kPrompt)) << session.Capture();
  EXPECT_EQ(session.Row(2),
            "File not found in line No line number in module FLIPSIE  at address 0B02:0201");
  EXPECT_EQ(session.Row(4), kPrompt);
  EXPECT_EQ(session.Capture().find("flipsie:"), std::string::npos) << "not while it runs";
  EXPECT_EQ(session.TypeUntilExit("k"), 0);
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
  const std::string screen = session.Capture();
  int line_row = 0;
  for (int row = 1; row <= 25; ++row) {
    if (RowOf(screen, row).rfind("flipsie: ", 0) == 0) {
      line_row = row;
    }
  }
  EXPECT_GT(line_row, 4) << "below the report\n" << screen;

  // The line itself: the file, and both places looked in.
  const std::string errors = programs_.File("errors.txt");
  const std::unique_ptr<TmuxSession> started_again = StartInHere(" 2>" + ShellQuote(errors));
  TmuxSession& redirected = *started_again;
  ASSERT_TRUE(redirected.WaitForText(kPrompt)) << redirected.Capture();
  EXPECT_EQ(redirected.TypeUntilExit("k"), 0);
  const std::string line = ReadTextFile(errors);
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
  EXPECT_EQ(line.rfind("flipsie: ", 0), 0U) << line;
  for (const std::string& named : {std::string("GAMEGRID.FIG"), where, data_directory}) {
    EXPECT_NE(line.find(named), std::string::npos) << named << " in: " << line;
  }
}

TEST_F(InstalledBoardTest, HelpNamesBothPlaces) {
  ChildOptions options;
  options.argv = {programs_.Flipsie(), "--help"};
  ChildProcess help(options);
  const std::string& output = help.ReadToEnd();
  EXPECT_EQ(help.Wait(), 0);
  EXPECT_NE(output.find("GAMEGRID.FIG"), std::string::npos) << output;
  EXPECT_NE(output.find("current directory"), std::string::npos) << output;
  EXPECT_NE(output.find(fs::weakly_canonical(programs_.DataDirectory()).string()),
            std::string::npos)
      << output;
}

}  // namespace
}  // namespace hairylark::testing
