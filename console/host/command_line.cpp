/*
 * Turns the program's arguments into either the options for a run or an exit status, printing
 * help, version or a usage error on the way. HandleCommandLine drops the program name and passes
 * the rest to ReadCommandLine, which looks options up in the table behind OptionRows and prints
 * nothing itself. The action that comes back decides what is printed and on which stream.
 */
#include "hairylark/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "hairylark/help_table.h"
#include "hairylark/system.h"

namespace hairylark {

namespace {

CommandLine UsageError(std::string problem) {
  return CommandLine{CommandLineAction::kUsageError, std::move(problem), {}};
}

void Print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// The letters of a group of short options, one each.
std::vector<std::string_view> Letters(std::string_view group) {
  // The letters are views into the group, so they last no longer than the argument's own text.
  std::vector<std::string_view> letters;
  for (std::size_t at = 0; at < group.size(); ++at) {
    letters.push_back(group.substr(at, 1));
  }
  return letters;
}

// The option a long name ("--help") or a short one ("h") names; nullptr
// for none.
const OptionRow* Row(std::string_view name, bool long_name) {
  // A '\0' short name marks an option that has a long name alone. Reading name[0] needs a
  // non-empty name, which Letters ensures by making views of one character.
  for (const OptionRow& option : OptionRows()) {
    if (long_name ? name == option.long_name
                  : option.short_name != '\0' && name[0] == option.short_name) {
      return &option;
    }
  }
  return nullptr;
}

}  // namespace

CommandLine ReadCommandLine(std::span<const std::string_view> arguments) {
  CommandLine run;
  bool options_ended = false;
  for (const std::string_view argument : arguments) {
    // A lone "-" is too short to be an option and is refused like a plain word. After "--" even
    // "--window" is refused, since the programs take no operands.
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      return UsageError("unexpected argument '" + Printable(argument) + "'");
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    // A long option, or a group of short ones, each letter an option.
    const bool long_option = argument.starts_with("--");
    // "--help" stays whole, dashes included, as the table spells it; "-hV" becomes "h" and "V".
    const std::vector<std::string_view> names =
        long_option ? std::vector<std::string_view>{argument} : Letters(argument.substr(1));
    for (const std::string_view name : names) {
      const OptionRow* const option = Row(name, long_option);
      if (option == nullptr) {
        return UsageError("unknown option '" + std::string(long_option ? "" : "-") +
                          Printable(name) + "'");
      }
      // An option without a flag to set ends the reading at once: "-hx" gives help and never
      // reaches the x, while "-xh" is a usage error.
      if (option->sets == nullptr) {
        return CommandLine{option->action, "", {}};
      }
      run.run.*option->sets = true;
    }
  }
  return run;
}

std::string HelpText(const ProgramIdentity& program) {
  std::string text = "Usage: " + std::string(program.name) + " [OPTION]\n" +
                     std::string(program.about) + "\n" + OptionsHelp() +
                     "\nSettings (environment variables, read at start):\n" + SettingsHelp();
  if (!program.manual_page.empty()) {
    text += "\nSee " + std::string(program.manual_page) + " for more.\n";
  }
  return text;
}

ProgramStart HandleCommandLine(int argc, const char* const argv[], const ProgramIdentity& program) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine command_line = ReadCommandLine(arguments);
  switch (command_line.action) {
    case CommandLineAction::kRun:
      return {std::nullopt, command_line.run};
    case CommandLineAction::kHelp:
      Print(stdout, HelpText(program));
      break;
    case CommandLineAction::kVersion:
      Print(stdout, std::string(program.name) + " " + std::string(program.version) + "\n");
      break;
    case CommandLineAction::kUsageError:
      Print(stderr, std::string(program.name) + ": " + command_line.problem + "; see '" +
                        std::string(program.name) + " --help'\n");
      return {kUsageErrorStatus, {}};
  }
  // Buffered output may fail only when it is flushed, so the flush decides the status.
  return {std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE, {}};
}

}  // namespace hairylark
