#pragma once
// A program's command line, as GNU programs take theirs: -h or --help
// prints a short usage, -V or --version the name and version, both to
// standard output with exit status 0; --window runs the program in its
// window; any other argument is one line on standard error naming it and
// --help, with exit status 2. With no argument the program runs.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hairylark/program.h"

namespace hairylark {

inline constexpr int kUsageErrorStatus = 2;

enum class CommandLineAction { kRun, kHelp, kVersion, kUsageError };

struct CommandLine {
  CommandLineAction action = CommandLineAction::kRun;
  std::string problem;  // for kUsageError: "unknown option '--colour'"
  RunOptions run;       // for kRun

  friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// Reads the arguments that follow the program's name. The first of a help
// option, a version option or a wrong argument decides; --window, wherever
// it stands, only shapes the run. Short options may be grouped (-hV); "--"
// ends the options, and the program takes no other argument.
CommandLine ReadCommandLine(std::span<const std::string_view> arguments);

struct ProgramIdentity {
  std::string_view name;     // as it is typed: "hairylar"
  std::string_view version;  // "1.1"
  // What the program is, its keys, its files: the --help text between the
  // usage line and the options.
  std::string_view about;
  // The program's manual page, "hairylar(6)", which --help names last;
  // empty for a program that has none.
  std::string_view manual_page = {};
};

// What --help prints: the usage line, `about`, the options, the settings
// and, where the program has one, its manual page.
std::string HelpText(const ProgramIdentity& program);

// What the command line leaves a program to do: end at once with
// `exit_status` (after the help, the version or a usage error), or run with
// `options`.
struct ProgramStart {
  std::optional<int> exit_status;
  RunOptions options;
};

// Acts on the command line: prints the help or the version, or the usage
// error.
ProgramStart HandleCommandLine(int argc, const char* const argv[], const ProgramIdentity& program);

}  // namespace hairylark
