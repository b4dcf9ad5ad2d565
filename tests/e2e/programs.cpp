/*
 * Builds the shell commands and session options with which tests start the two programs in tmux,
 * and checks what a session then shows. The command builders differ only in the program path they
 * hand to ThenMark, whose printed mark ExpectTerminalGivenBack later waits for and inspects.
 */
#include "tests/e2e/programs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace hairylark::testing {

namespace {

std::string ThenMark(const std::string& before, const char* program) {
  // The program's status is saved before printf overwrites $?, and the subshell exits with it. The
  // parentheses let a redirection that a caller appends, such as 2>file, cover the program too.
  return "(" + before + ShellQuote(program) + "; status=$?; printf '%s' '" + kAfterTheProgram +
         "'; exit $status)";
}

}  // namespace

std::string ShowThenMark(const std::string& before) {
  return ThenMark(before, HAIRYLAR_PATH);
}
std::string BoardThenMark(const std::string& before) {
  return ThenMark(before, FLIPSIE_PATH);
}

TmuxSession::Options ShowOptions() {
  TmuxSession::Options options;
  options.environment = {
      {"HAIRYLARK_PACE", "off"}, {"HAIRYLARK_BLINK", "terminal"}, {"HAIRYLARK_AUDIO", "off"}};
  return options;
}

TmuxSession::Options BoardOptions() {
  TmuxSession::Options options;
  options.environment = {{"HAIRYLARK_AUDIO", "off"}};
  options.working_directory = std::filesystem::path(FLIPSIE_PATH).parent_path().string();
  return options;
}

bool TypeThroughTheShowsPages(TmuxSession& session) {
  for (const char* page : kShowPageTexts) {
    if (!session.WaitForText(page)) {
      return false;
    }
    session.Type(" ");
  }
  return true;
}

void ExpectTerminalGivenBack(TmuxSession& session, const std::string& what) {
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore()) << what;
  EXPECT_TRUE(session.CursorNow().visible) << what;
  ASSERT_TRUE(session.WaitForText(kAfterTheProgram)) << what;
  EXPECT_TRUE(InTheTerminalsOwnPen(session.Capture(/*with_escapes=*/true), kAfterTheProgram))
      << what << ": the colours and attributes are reset";
}

int ProbePid(TmuxSession& session) {
  const std::string row = session.Row(6);
  // Skips the four characters of the prefix: "PID 4711" gives 4711.
  return row.rfind("PID ", 0) == 0 ? std::atoi(row.c_str() + 4) : 0;
}

std::string TitlePageFixturePath() {
  return std::string(SHOW_TEST_DATA_DIR) + "/title_page.txt";
}

}  // namespace hairylark::testing
