#pragma once
// The words of the programs' options and settings, one row each. --help is
// made from these rows, and so, by tools/help_pages at build time, are the
// manual pages' options and settings and the README's table of settings:
// no other copy of this text exists, so none can drift from it.
//
// - A new option is one row of kOptions (help_table.cpp). The command line
//   takes it from there; what its action does is HandleCommandLine's.
// - A new setting is one row of kSettings, beside its reading in
//   ReadSettings (settings.cpp); a test checks that the two take the same
//   values and default. `make readme` then writes the README's table anew
//   (a test fails until it has).
// - How HAIRYLARK_COLOUR=auto chooses, in words, is kColourRule, the one
//   place that says it.
//
// In the words, `back quotes` mark a name as it is typed: an environment
// variable (capitals), an option ("--window") or a value. --help shows it
// bare, the README as code, the manual pages as a variable, an option or a
// value. Words are plain ASCII, and a sentence ends in ". " or at the end
// of the text.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "hairylark/command_line.h"

namespace hairylark {

struct OptionRow {
  char short_name;             // 'h' for -h; '\0' for none
  std::string_view long_name;  // "--help"
  CommandLineAction action;    // kRun for an option that only shapes the run
  std::string_view help;       // its line in --help: "print this help and exit"
  std::string_view manual;     // what the manual pages say of it, whole sentences
  // For an option that only shapes the run: what it turns on.
  bool RunOptions::*sets = nullptr;
};

struct SettingValue {
  // As it is typed; a part in capitals after a colon is the user's own:
  // "wav:PATH".
  std::string_view name;
  std::string_view meaning;  // a few words, or none
};

// A row of a rule: what is chosen, and when.
struct RuleRow {
  std::string_view chosen;  // "truecolor"
  std::string_view when;    // "`COLORTERM` `truecolor` or `24bit`; ..."
};

// How a value that leaves the choice to the program chooses: the first row
// that fits.
struct ValueRule {
  std::string_view value;  // "auto"
  std::string_view lead;   // after the value's name, before the rows
  std::span<const RuleRow> rows;
  std::string_view note;      // sentences after the rows
  std::string_view in_short;  // one sentence for --help
};

struct SettingRow {
  std::string_view variable{};
  // The variable this one is another spelling of, read where that one is
  // not set; such a row has nothing else.
  std::string_view same_as{};
  std::string_view summary{};  // what it sets, a few words: "blinking"
  // The values it takes, in the order its warning lists them; the unused
  // places stay empty.
  std::array<SettingValue, 8> values{};
  std::string_view any_value{};      // its values in words where they are no list
  std::string_view default_value{};  // one of the values; none where unset is the default
  std::string_view more{};           // sentences for the manual pages
  const ValueRule* rule = nullptr;   // where one of the values chooses by a rule

  // The values, without the empty places.
  std::span<const SettingValue> Values() const;
};

std::span<const OptionRow> OptionRows();
std::span<const SettingRow> SettingRows();

// The names in back quotes made bare: the words as --help shows them.
std::string PlainWords(std::string_view words);

// The words filled into lines of at most `width` characters where they
// allow, each ending in a newline: the first after `first` (which ends
// where the words start), the others indented by `indent` blanks.
std::string FilledWords(std::string first, std::string_view words, std::size_t indent,
                        std::size_t width);

// --help's lines of the options and of the settings, each line at most 79
// characters.
std::string OptionsHelp();
std::string SettingsHelp();

}  // namespace hairylark
