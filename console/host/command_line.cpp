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
  return CommandLine{CommandLineAction::kUsageError, std::move(problem)};
}

void Print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

CommandLine ReadCommandLine(std::span<const std::string_view> arguments) {
  bool options_ended = false;
  for (const std::string_view argument : arguments) {
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      return UsageError("unexpected argument '" + Printable(argument) + "'");
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument.starts_with("--")) {
      for (const OptionRow& option : OptionRows()) {
        if (argument == option.long_name) {
          return CommandLine{option.action, ""};
        }
      }
      return UsageError("unknown option '" + Printable(argument) + "'");
    }
    // A group of short options: the first one decides.
    const char letter = argument[1];
    for (const OptionRow& option : OptionRows()) {
      if (letter == option.short_name) {
        return CommandLine{option.action, ""};
      }
    }
    return UsageError("unknown option '-" + Printable(std::string_view(&letter, 1)) + "'");
  }
  return CommandLine{};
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

std::optional<int> HandleCommandLine(int argc, const char* const argv[],
                                     const ProgramIdentity& program) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine command_line = ReadCommandLine(arguments);
  switch (command_line.action) {
    case CommandLineAction::kRun:
      return std::nullopt;
    case CommandLineAction::kHelp:
      Print(stdout, HelpText(program));
      break;
    case CommandLineAction::kVersion:
      Print(stdout, std::string(program.name) + " " + std::string(program.version) + "\n");
      break;
    case CommandLineAction::kUsageError:
      Print(stderr, std::string(program.name) + ": " + command_line.problem + "; see '" +
                        std::string(program.name) + " --help'\n");
      return kUsageErrorStatus;
  }
  return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace hairylark
