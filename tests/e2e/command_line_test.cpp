// Both programs' command lines, as processes: --help and --version print
// to standard output with exit status 0, anything else they do not take
// is one line on standard error naming it and --help, with exit status 2;
// with no argument (or only "--") the program runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/support/child_process.h"
#include "tests/window/temp_directory.h"

namespace hairylark::testing {
namespace {

// What one finished process left behind. The status starts at -1, which no case expects.
struct ProgramRun {
  int status = -1;
  std::string output;
  std::string errors;
};

// Runs the program to its end with the given arguments. Standard error goes to a file and standard
// output through the pipe, so the two can be checked apart and only one stream has to be drained
// while the child runs.
ProgramRun RunWith(const std::string& program, const std::vector<std::string>& arguments) {
  const TempDirectory folder("command-line");
  ChildOptions options;
  options.argv = {program};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  options.stderr_path = folder.File("errors.txt");
  options.environment = {{"HAIRYLARK_AUDIO", "off"}};
  ChildProcess child(options);
  child.CloseInput();  // a program that runs ends at once, at its first key wait
  ProgramRun run;
  // Reading comes before waiting: a child with more output than the pipe holds would block on its
  // write, and a wait placed first would never return. The errors file is read last, when the
  // child can add nothing more to it.
  run.output = child.ReadToEnd();
  run.status = child.Wait();
  run.errors = ReadTextFile(options.stderr_path);
  return run;
}

// The whole line a refused command line gives: "flipsie" with "unknown option '-x'" makes
// "flipsie: unknown option '-x'; see 'flipsie --help'" and a newline.
std::string UsageError(const std::string& name, const std::string& problem) {
  return name + ": " + problem + "; see '" + name + " --help'\n";
}

TEST(CommandLineTest, OptionsTheirOutputAndExitStatus) {
  const std::string show = HAIRYLAR_PATH;
  const std::string board = FLIPSIE_PATH;
  const std::string show_help = "Usage: hairylar [OPTION]\n";
  const std::string board_help = "Usage: flipsie [OPTION]\n";
  // The pages end their lines with CR LF even in a pipe, while the help and version texts end
  // theirs with LF alone.
  const std::string show_runs = "HAIRYLARK SOFTWARE CONCEPT\r\n";  // page 1, to the pipe
  const std::string board_runs = "HairyLark Software Presents:  \r\n";
  // output_start is a prefix, as the help and the pages go on after it; left empty, it means that
  // nothing may be printed at all. errors is compared whole.
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    int status;
    std::string output_start;
    std::string errors;
  };
  // The order of arguments matters in these cases: "--help --colour" gives the help, "--colour
  // --help" the error. In a group the first unknown letter is named, so "-qh" reports '-q'. A
  // control byte in an argument is shown as '?' in the message.
  const Case cases[] = {
      {show, {"--help"}, 0, show_help, ""},
      {show, {"-h"}, 0, show_help, ""},
      {board, {"--help"}, 0, board_help, ""},
      {board, {"-h"}, 0, board_help, ""},
      {show, {"--version"}, 0, "hairylar " HAIRYLARK_VERSION "\n", ""},
      {show, {"-V"}, 0, "hairylar " HAIRYLARK_VERSION "\n", ""},
      {board, {"--version"}, 0, "flipsie " HAIRYLARK_VERSION "\n", ""},
      {board, {"-V"}, 0, "flipsie " HAIRYLARK_VERSION "\n", ""},
      // The first option decides, as getopt's order has it; short ones group.
      {show, {"-hV"}, 0, show_help, ""},
      {show, {"--version", "--help"}, 0, "hairylar " HAIRYLARK_VERSION "\n", ""},
      {show, {"--help", "--colour"}, 0, show_help, ""},
      {show, {"--colour"}, 2, "", UsageError("hairylar", "unknown option '--colour'")},
      {show, {"--colour", "--help"}, 2, "", UsageError("hairylar", "unknown option '--colour'")},
      {board, {"-x"}, 2, "", UsageError("flipsie", "unknown option '-x'")},
      {board, {"-qh"}, 2, "", UsageError("flipsie", "unknown option '-q'")},
      {show, {"--help=all"}, 2, "", UsageError("hairylar", "unknown option '--help=all'")},
      {show, {"--HELP"}, 2, "", UsageError("hairylar", "unknown option '--HELP'")},
      {show, {"--\x1b[2J"}, 2, "", UsageError("hairylar", "unknown option '--?[2J'")},
      {board, {"GAMEGRID.FIG"}, 2, "", UsageError("flipsie", "unexpected argument 'GAMEGRID.FIG'")},
      {show, {"-"}, 2, "", UsageError("hairylar", "unexpected argument '-'")},
      {show, {"--", "--help"}, 2, "", UsageError("hairylar", "unexpected argument '--help'")},
      // --window shapes the run and decides nothing: the help, the version
      // or the usage error around it still does.
      {show, {"--window", "--help"}, 0, show_help, ""},
      {board, {"--version", "--window"}, 0, "flipsie " HAIRYLARK_VERSION "\n", ""},
      {board, {"--window", "-V"}, 0, "flipsie " HAIRYLARK_VERSION "\n", ""},
      {show, {"--window", "--colour"}, 2, "", UsageError("hairylar", "unknown option '--colour'")},
      {show, {"--window=yes"}, 2, "", UsageError("hairylar", "unknown option '--window=yes'")},
      {board, {"--window", "GAMEGRID.FIG"}, 2, "",
       UsageError("flipsie", "unexpected argument 'GAMEGRID.FIG'")},
      {show, {"--", "--window"}, 2, "", UsageError("hairylar", "unexpected argument '--window'")},
      // No argument: the program runs, here until its input ends.
      {show, {}, 0, show_runs, ""},
      {show, {"--"}, 0, show_runs, ""},
      {board, {}, 0, board_runs, ""},
  };
  for (const Case& c : cases) {
    // Keeps the name after the last slash. Without a slash, npos + 1 wraps to 0 and the whole
    // string stays.
    std::string what = c.program.substr(c.program.rfind('/') + 1);
    for (const std::string& argument : c.arguments) {
      what += " " + argument;
    }
    const ProgramRun run = RunWith(c.program, c.arguments);
    EXPECT_EQ(run.status, c.status) << what;
    // An empty prefix would match any output in the comparison below, so silence needs a check of
    // its own.
    if (c.output_start.empty()) {
      EXPECT_EQ(run.output, "") << what;
    } else {
      EXPECT_EQ(run.output.substr(0, c.output_start.size()), c.output_start) << what;
    }
    EXPECT_EQ(run.errors, c.errors) << what;
  }
}

TEST(CommandLineTest, HelpSaysWhatTheProgramIsItsKeysAndItsSettings) {
  // Texts that both programs' help must contain; each case adds those of its own program.
  const std::vector<std::string> everyone = {
      "-h, --help",        "-V, --version",   "--window",       "HAIRYLARK_COLOUR",
      "HAIRYLARK_COLOR",   "HAIRYLARK_BLINK", "HAIRYLARK_PACE", "HAIRYLARK_AUDIO",
      "HAIRYLARK_DISPLAY", "HAIRYLARK_SCALE", "NO_COLOR",       "Ctrl-C"};
  struct Case {
    std::string program;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {HAIRYLAR_PATH, {"HAIRYLAR", "presentation show", "any key"}},
      {FLIPSIE_PATH,
       {"FLIPSIE", "One-Player Flipsie", "A-L", "(Caps Lock or Shift)", "1-9", "Q or q",
        "GAMEGRID.FIG", "current directory"}},
  };
  for (const Case& c : cases) {
    const std::string help = RunWith(c.program, {"--help"}).output;
    std::vector<std::string> says = everyone;
    says.insert(says.end(), c.says.begin(), c.says.end());
    // Each text is searched for on its own and a miss does not end the loop, so one run reports
    // everything the help lacks.
    for (const std::string& text : says) {
      EXPECT_NE(help.find(text), std::string::npos) << c.program << " --help names " << text;
    }
    std::size_t line_start = 0;
    // Walks the help newline by newline. line_start moves past the newline just found before the
    // next search begins there; the other order would find the same newline again and never end.
    for (std::size_t end = help.find('\n'); end != std::string::npos;
         line_start = end + 1, end = help.find('\n', line_start)) {
      const std::string line = help.substr(line_start, end - line_start);
      if (line.find('/') == std::string::npos) {  // a path is as long as it is
        // A limit of 79 keeps the last column of an 80-column terminal free. The size counts
        // bytes, which equals columns as long as the text is ASCII.
        EXPECT_LE(line.size(), 79U) << "fits a terminal: " << line;
      }
    }
  }
}

}  // namespace
}  // namespace hairylark::testing
