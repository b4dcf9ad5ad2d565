#pragma once
// The real programs, HAIRYLAR and FLIPSIE, in a real terminal (tmux), for
// the end-to-end tests of signals, ends of input and kinds of terminal:
// how to start them, where they wait, and what a terminal given back
// looks like.

#include <string>

#include "tests/e2e/tmux_session.h"

namespace hairylark::testing {

// A text of each of the show's four pages, in order.
inline const char* const kShowPageTexts[] = {"HAIRYLARK SOFTWARE CONCEPT", "LIABILITY",
                                             "ORDERING INFO", "fifty percent immortal"};
inline constexpr const char* kShowFirstPageEnd = "PRESS ANY KEY";  // its last row
inline constexpr const char* kShowLogoBlock = "██";                // the slide has begun
inline constexpr const char* kShowMotto = "DISTRIBUTE";            // the panels are drawn
inline constexpr const char* kShowCaption = "S O F";               // the caption reveal has begun
inline constexpr const char* kBoardTitle = "Press Any Key . . .";
inline constexpr const char* kBoardHeading = "HAIRYLARK SOFTWARE:  FLIPSIE";
inline constexpr const char* kClosingPrompt = "Hit any key to return to system";

// Printed by the shell right after the program has ended, where the
// program left the cursor, in whatever pen the terminal then has.
inline constexpr const char* kAfterTheProgram = "<<AFTER>>";

// A command line for the show or the board that prints kAfterTheProgram
// once the program has ended and keeps its exit status.
std::string ShowThenMark(const std::string& before = "");
std::string BoardThenMark(const std::string& before = "");

// Options that run the show fast and silent (no pacing, no sound), with
// the blink left to the terminal so that the screen holds still.
TmuxSession::Options ShowOptions();
// Options that run the board where the build put its picture.
TmuxSession::Options BoardOptions();

// Types each page's key, waiting for the page first: the show then stands
// at its title page.
bool TypeThroughTheShowsPages(TmuxSession& session);

// The program has given its terminal back: the modes as before it, the
// cursor shown, and the colours and attributes reset.
void ExpectTerminalGivenBack(TmuxSession& session, const std::string& what);

// The process id console_probe shows on its row 6; 0 before it shows.
int ProbePid(TmuxSession& session);

// The path of the show's finished title page fixture.
std::string TitlePageFixturePath();

}  // namespace hairylark::testing
