/*
 * Holds the tables of command line options and environment settings, and lays them out as the
 * plain text of the help. OptionsHelp and SettingsHelp first measure their tables to find the
 * column widths, then build each entry from a padded start and words wrapped by FilledWords. The
 * parser reads the same option table through OptionRows, so an option added there is both accepted
 * and listed. The tables are constants, so the spans and pointers handed out stay valid for the
 * whole run.
 */
#include "hairylark/help_table.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace hairylark {

namespace {

using enum CommandLineAction;

// Row order is the order in the help. The first two rows name no RunOptions member, which makes
// the parser return their action at once; "--window" names one, so the parser sets it and reads
// on. The help prints the first, shorter text of a row; the longer one is not used by OptionsHelp.
constexpr OptionRow kOptions[] = {
    {'h', "--help", kHelp, "print this help and exit",
     "Print a short usage, the keys and the settings, and exit."},
    {'V', "--version", kVersion, "print the version and exit",
     "Print the name and the version, and exit."},
    {'\0', "--window", kRun, "show the page in a window, as HAIRYLARK_DISPLAY=window",
     "Show the page in a window of its own, as `HAIRYLARK_DISPLAY` set to `window` does, "
     "whatever that variable says; where no window can be opened, one line on standard error "
     "says so and the terminal is used. The desktop entry starts the program this way.",
     &RunOptions::window},
};

// clang-format off
constexpr RuleRow kColourRuleRows[] = {
    {"truecolor", "`COLORTERM` `truecolor` or `24bit`; `XTERM_VERSION` (xterm); `VTE_VERSION` 3600 or "
                  "later (GNOME Terminal and the other VTE terminals); `KONSOLE_VERSION`; "
                  "`KITTY_WINDOW_ID`; `WT_SESSION` (Windows Terminal); `TERM_PROGRAM` `iTerm.app`, "
                  "`WezTerm` or `vscode`; `TERM` `xterm-kitty`, `alacritty`, `foot`, `foot-extra` "
                  "or `wezterm`, or starting with `st-` (st)"},
    {"256",       "`TERM_PROGRAM` `Apple_Terminal`; `TERM` with `256color` in it"},
    {"16",        "anything else"},
};
// clang-format on

constexpr ValueRule kColourRule{
    .value = "auto",
    .lead = "takes the first of these signs in the environment that fits:",
    .rows = kColourRuleRows,
    .note =
        "Inside tmux (`TMUX` set) or GNU screen (`STY` set) the terminal's own variables are "
        "left over from the terminal the multiplexer started in and do not count: `TERM` "
        "does, and `COLORTERM` inside tmux alone, which turns 24-bit colour into what its "
        "terminal shows. "
        "Where no sign says truecolor, the terminal is asked at start: a 24-bit pen is set and "
        "read back (DECRQSS), and rxvt-unicode, which reads no pen back, is asked its version "
        "(9.25 and later draw 24-bit colour). A terminal that answers so gets truecolor: the "
        "first page does not wait for the answer and is drawn anew once it has come. One "
        "that answers anything else, or nothing, keeps the colours of the signs. The terminal "
        "is not asked where `HAIRYLARK_COLOUR` names the colours, under `NO_COLOR`, inside GNU "
        "screen (which hands the question on to its own terminal), or where `TERM` is unset "
        "or `linux`; inside tmux the answer is tmux's own.",
    .in_short =
        "`HAIRYLARK_COLOUR=auto` takes truecolor, 256 or 16 colours from the signs the "
        "terminal leaves in the environment, and truecolor where the terminal answers at "
        "start that it has it.",
};

// A row takes one of three forms: a list of values, any_value for a variable whose content is
// free, or same_as for a second spelling of another variable. SettingsHelp prints the value names,
// summary and default as they stand, without removing backquotes, so those fields must be plain
// text. The descriptions of the values and the text in more do not appear in its output.
constexpr SettingRow kSettings[] = {
    {
        .variable = "HAIRYLARK_COLOUR",
        .summary = "colours",
        .values = {{
            {"auto", ""},
            {"truecolor", "the PC's sixteen colours exactly"},
            {"256", "the nearest entries of the 256-colour cube and greys"},
            {"16",
             "the ANSI colour of each, PC brown as ANSI yellow, the bright ones as SGR 90-97"},
            {"8",
             "the eight ANSI colours, the bright ones in bold, which terminals with eight "
             "colours show bright"},
        }},
        .default_value = "auto",
        .rule = &kColourRule,
    },
    {
        .variable = "HAIRYLARK_COLOR",
        .same_as = "HAIRYLARK_COLOUR",
    },
    {
        .variable = "HAIRYLARK_BLINK",
        .summary = "blinking",
        .values = {{
            {"terminal", "the terminal's own blink"},
            {"emulate",
             "the program redraws blinking cells at the PC's rate, about 0.23 s on and "
             "0.23 s off"},
            {"off", "steady, with their character"},
        }},
        .default_value = "emulate",
        .more = "A blinking cell shows its character while the blink is on and only its "
                "background while it is off.",
    },
    {
        .variable = "HAIRYLARK_PACE",
        .summary = "the PC's speed",
        .values = {{
            {"pc",
             "the screen output takes the time it took the PC's text screen, so that the "
             "animations run at their old speed"},
            {"off", "as fast as the terminal takes it"},
        }},
        .default_value = "pc",
    },
    {
        .variable = "HAIRYLARK_AUDIO",
        .summary = "the tune",
        .values = {{
            {"auto", "the system's sound device through SDL2, where there is one; else silence"},
            {"off", "silence"},
            {"wav:PATH", "a 16-bit mono WAV file at 48000 Hz, complete however the program ends"},
        }},
        .default_value = "auto",
        .more = "The tune's timing is the same in every case.",
    },
    {
        .variable = "HAIRYLARK_DISPLAY",
        .summary = "the page",
        .values = {{
            {"terminal", ""},
            {"window",
             "a window of its own with the PC's font, colours and blink, which takes "
             "the keys; Ctrl+Break and Ctrl-C are the break key there"},
        }},
        .default_value = "terminal",
        .more = "Where no window can be opened (no SDL2, no font, no display) one line on "
                "standard error says so and the terminal is used. The option `--window` asks "
                "for the window whatever this variable says.",
    },
    {
        .variable = "HAIRYLARK_SCALE",
        .summary = "the window's scaling",
        .values = {{
            {"sharp",
             "by the largest whole number of pixels that fits, unless the next one up, "
             "smoothed down to fill the window, is larger both across and down"},
            {"whole", "by whole numbers only"},
        }},
        .default_value = "sharp",
        .more = "Smoothed down from the next whole number up, only the edges between two of "
                "the PC's pixels blend, so the font stays sharp.",
    },
    {
        .variable = "NO_COLOR",
        .summary = "no colours at all",
        .any_value = "any non-empty value",
        .more = "The programs draw in the terminal's own colours, as on a monochrome screen.",
    },
};

constexpr std::string_view kSettingsNote =
    "Values are matched ignoring case; a bad one is named on standard error.";

// Counted in bytes, line break excluded.
constexpr std::size_t kHelpWidth = 79;

// The words in --help's lines.
std::string Filled(std::string first, std::string_view words, std::size_t indent) {
  return FilledWords(std::move(first), words, indent, kHelpWidth);
}

std::string Padded(std::string text, std::size_t width) {
  // Taking the larger size means that a text longer than the width is kept whole, never cut.
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

// The same_as test comes first because such a row has neither values nor any_value and would
// otherwise give an empty text. An ordinary row lists its names, as in "auto, truecolor, 256, 16,
// 8".
std::string ValuesInHelp(const SettingRow& row) {
  if (!row.same_as.empty()) {
    std::string text = "the same, read where ";
    return text.append(row.same_as).append(" is not set");
  }
  if (!row.any_value.empty()) {
    return std::string(row.any_value);
  }
  std::string text;
  for (const SettingValue& value : row.Values()) {
    if (!text.empty()) {
      text += ", ";
    }
    text += value.name;
  }
  return text;
}

}  // namespace

std::span<const SettingValue> SettingRow::Values() const {
  // Unused places at the end of the array have an empty name, and the first of them ends the list.
  // A nameless value in the middle would therefore hide those after it. The span points into this
  // row, which must outlive it.
  const auto end = std::find_if(values.begin(), values.end(),
                                [](const SettingValue& value) { return value.name.empty(); });
  return {values.begin(), end};
}

std::span<const OptionRow> OptionRows() {
  return kOptions;
}

std::span<const SettingRow> SettingRows() {
  return kSettings;
}

// Backquotes mark names in the longer texts; a terminal would show them as they are.
std::string PlainWords(std::string_view words) {
  std::string text(words);
  std::erase(text, '`');
  return text;
}

// Breaks the words into lines of at most width bytes, later lines indented by indent spaces. The
// first line starts with the given text, whose length counts towards the width. With no words at
// all, that text alone and a line break come back.
std::string FilledWords(std::string first, std::string_view words, std::size_t indent,
                        std::size_t width) {
  std::string text;
  std::string line = std::move(first);
  bool line_has_words = false;
  std::size_t start = 0;
  while (start < words.size()) {
    const std::size_t space = words.find(' ', start);
    const std::size_t end = space == std::string_view::npos ? words.size() : space;
    const std::string_view word = words.substr(start, end - start);
    // For the last word this steps past the end of the text, which ends the loop.
    start = end + 1;
    // The 1 is the space before the word. A line without words yet is never broken, so a word too
    // long for the width gets a line that overruns instead of looping or leaving an empty line.
    if (line_has_words && line.size() + 1 + word.size() > width) {
      text += line + "\n";
      line = std::string(indent, ' ');
      line_has_words = false;
    }
    // No space goes before the first word of a line: the padding of the start or the indent
    // already separates it.
    if (line_has_words) {
      line += ' ';
    }
    line += word;
    line_has_words = true;
  }
  return text + line + "\n";
}

// Two passes are needed, as the widest name must be known before any line is laid out. Here "-V,
// --version" is the widest with 13 characters, so the help texts start after 2 + 13 + 2 = 17, and
// wrapped lines are indented by the same 17.
std::string OptionsHelp() {
  std::vector<std::string> names;
  std::size_t width = 0;
  for (const OptionRow& option : kOptions) {
    std::string name = "    ";  // where "-h, " stands
    if (option.short_name != '\0') {
      name = "-";
      name.append(1, option.short_name).append(", ");
    }
    name.append(option.long_name);
    names.push_back(std::move(name));
    width = std::max(width, names.back().size());
  }
  std::string text = "Options:\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    // names has one entry for each row of kOptions in the same order, so one index serves both.
    text += Filled(Padded("  " + names[i], 2 + width + 2), kOptions[i].help, 2 + width + 2);
  }
  return text;
}

std::string SettingsHelp() {
  std::size_t variable_width = 0;
  std::size_t values_width = 0;
  for (const SettingRow& row : kSettings) {
    variable_width = std::max(variable_width, row.variable.size());
    // Second spellings have no summary, so their long sentence may run across that column.
    // Measured here, its 48 characters would push all summaries far to the right.
    if (row.same_as.empty()) {
      values_width = std::max(values_width, ValuesInHelp(row).size());
    }
  }
  // The longest variable, HAIRYLARK_DISPLAY, has 17 characters and the longest value list 27, so
  // values start after 2 + 17 + 2 = 21 characters and summaries after 21 + 27 + 3 = 51.
  const std::size_t values_column = 2 + variable_width + 2;
  const std::size_t summary_column = values_column + values_width + 3;
  std::string text;
  for (const SettingRow& row : kSettings) {
    const std::string start = Padded(std::string("  ").append(row.variable), values_column);
    if (!row.same_as.empty()) {
      text += Filled(start, ValuesInHelp(row), values_column);
      continue;
    }
    std::string summary(row.summary);
    // NO_COLOR has no default, and its summary stands without the parentheses.
    if (!row.default_value.empty()) {
      summary.append(" (default ").append(row.default_value).append(")");
    }
    // With 51 of 79 characters taken, 28 are left for the summary: "the window's scaling" fits,
    // but "(default" would end at 80 and moves to the next line.
    text += Filled(Padded(start + ValuesInHelp(row), summary_column), summary, summary_column);
  }
  // A second loop keeps the paragraphs on rules below the finished table instead of between its
  // rows.
  for (const SettingRow& row : kSettings) {
    if (row.rule != nullptr) {
      text += Filled("", PlainWords(row.rule->in_short), 0);
    }
  }
  return text + Filled("", kSettingsNote, 0);
}

}  // namespace hairylark
