/*
 * Turns the help table's rows into two markups: mdoc for the manual pages and Markdown for the
 * README. On the mdoc side, words with back-quoted names go through an Mdoc object, which Pieces
 * feeds in turn with plain text and names, and which holds finished lines and one pending text
 * line until Take returns them all. A macro line flushes the pending text first, so the output
 * keeps the order of the calls. The Markdown side adds cells to a string and leaves back quotes
 * in, since they mark code there too. Words that the mdoc rules cannot express throw
 * std::invalid_argument.
 */
#include "tools/help_markup.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "hairylark/help_table.h"

namespace hairylark::tools {

namespace {

// The parts one after the other. (GCC 12 warns, wrongly, of overlapping
// copies in a string literal + a temporary std::string.)
std::string Concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) {
    text += part;
  }
  return text;
}

// Words split at their back quotes: the odd pieces are names.
std::vector<std::string_view> Pieces(std::string_view words) {
  // The pieces are views into `words`, so the text behind it must outlive them. Empty pieces are
  // kept, which holds the names at odd places: "`a` b" gives "", "a" and " b".
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t quote = words.find('`'); quote != std::string_view::npos;
       quote = words.find('`', start)) {
    pieces.push_back(words.substr(start, quote - start));
    start = quote + 1;
  }
  pieces.push_back(words.substr(start));
  // Each back quote adds one piece to the first, so an even count means an odd number of quotes:
  // "use `off" gives two pieces.
  if (pieces.size() % 2 == 0) {
    throw std::invalid_argument(Concat({"a back quote without its pair in: ", words}));
  }
  for (const char ch : words) {
    if (static_cast<unsigned char>(ch) < ' ' || static_cast<unsigned char>(ch) > '~') {
      throw std::invalid_argument(Concat({"not plain ASCII: ", words}));
    }
  }
  return pieces;
}

// Tells an environment variable from a value by its spelling: a capital first, then capitals,
// digits or underscores. "A_1" is one; "1A", "Ab" and the empty name are not.
bool IsVariable(std::string_view name) {
  return !name.empty() && std::isupper(static_cast<unsigned char>(name[0])) &&
         std::all_of(name.begin(), name.end(), [](char ch) {
           return std::isupper(static_cast<unsigned char>(ch)) ||
                  std::isdigit(static_cast<unsigned char>(ch)) || ch == '_';
         });
}

// Punctuation that mdoc sets against the word before it when it stands as an argument of its own
// at the end of a macro line.
bool IsClosingDelimiter(char ch) {
  return std::string_view(".,;:)?!").find(ch) != std::string_view::npos;
}

bool EndsSentence(char ch) {
  return ch == '.' || ch == '?' || ch == '!';
}

// Changes the first character only; words that start with a back quote or a digit stay as they
// are.
std::string Capitalised(std::string_view words) {
  std::string text(words);
  if (!text.empty()) {
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  }
  return text;
}

// A macro's argument as mdoc takes it literally: one that would name a
// macro (two or three letters, the first a capital) is escaped.
std::string Argument(std::string_view text) {
  // "Off" has the shape of a macro's name and becomes "\&Off", where \& is a roff escape that
  // prints nothing. "off" and "OFF" pass unchanged.
  const bool macro_like =
      (text.size() == 2 || text.size() == 3) && std::isupper(static_cast<unsigned char>(text[0])) &&
      std::all_of(text.begin() + 1, text.end(),
                  [](char ch) { return std::islower(static_cast<unsigned char>(ch)); });
  return Concat({macro_like ? "\\&" : "", text});
}

// A value's name as mdoc shows it: a command modifier, and the user's own
// part after a colon (in capitals in the table) an argument.
std::string ValueMacroLine(std::string_view name) {
  const std::size_t colon = name.find(':');
  if (colon != std::string_view::npos && colon + 1 < name.size() &&
      IsVariable(name.substr(colon + 1))) {
    std::string argument(name.substr(colon + 1));
    std::transform(argument.begin(), argument.end(), argument.begin(),
                   [](char ch) { return static_cast<char>(std::tolower(ch)); });
    // "size:N" gives ".Cm size : Ns Ar n". The colon is an argument of its own so that mdoc sets
    // it in plain type, and Ns keeps a blank from coming between it and the argument.
    return Concat({".Cm ", Argument(name.substr(0, colon)), " : Ns Ar ", argument});
  }
  return Concat({".Cm ", Argument(name)});
}

// mdoc text built from words with names: each name a macro line of its
// own, its punctuation with it; each sentence on a new line.
class Mdoc {
 public:
  // A macro line of its own: a list, an item's head.
  void Macro(std::string line) {
    // Text still pending belongs before this macro, so it has to become lines first.
    FlushText();
    lines_.push_back(std::move(line));
    after_name_ = false;
  }

  // A macro line that shows a name within the words: the punctuation
  // after it goes with it.
  void NameMacro(std::string line) {
    Macro(std::move(line));
    // Set after the call, because Macro clears it.
    after_name_ = true;
  }

  // May be called several times for one run of text: the pending line and after_name_ carry over,
  // so a call's words must bring their own leading blank where one is needed.
  void Words(std::string_view words) {
    const std::vector<std::string_view> pieces = Pieces(words);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i % 2 == 1) {
        Name(pieces[i]);
      } else {
        Text(pieces[i]);
      }
    }
  }

  std::string Take() {
    FlushText();
    std::string out;
    for (const std::string& line : lines_) {
      out += line + "\n";
    }
    lines_.clear();
    return out;
  }

 private:
  static constexpr std::size_t kTextWidth = 72;

  void Name(std::string_view name) {
    std::string opening;
    // An opening parenthesis moves from the text to the macro line, or a blank would show between
    // it and the name: "(`off`" gives ".Cm ( off".
    if (!text_.empty() && text_.back() == '(') {
      text_.pop_back();
      opening = "( ";
    } else if (!text_.empty() && text_.back() != ' ') {
      throw std::invalid_argument(Concat({"a name joined to the word before it: ", name}));
    }
    if (name.starts_with('-')) {  // an option: "--window"
      // Fl prints one dash itself, so only one is taken off: "--window" becomes ".Fl -window".
      NameMacro(Concat({".Fl ", opening, name.substr(1)}));
      return;
    }
    NameMacro(Concat({IsVariable(name) ? ".Ev " : ".Cm ", opening, Argument(name)}));
  }

  void Text(std::string_view text) {
    // The punctuation joins the name's macro line, each mark as its own argument: "`off`), then"
    // gives ".Cm off ) ,", and " then" is left as text.
    if (after_name_) {
      std::size_t delimiters = 0;
      while (delimiters < text.size() && IsClosingDelimiter(text[delimiters])) {
        lines_.back().append(" ").append(1, text[delimiters]);
        ++delimiters;
      }
      if (delimiters < text.size() && text[delimiters] != ' ') {
        throw std::invalid_argument(Concat({"a name joined to the word after it: ", text}));
      }
      text.remove_prefix(delimiters);
      // When nothing but punctuation came, the name's line stays open, so the next call can still
      // add to it.
      if (!text.empty()) {
        after_name_ = false;
      }
    }
    for (const char ch : text) {
      // Looks only at the last character so far: "One. Two" breaks after "One.", while "(One.)
      // Two" stays on one line.
      if (ch == ' ' && !text_.empty() && EndsSentence(text_.back())) {
        FlushText();
        continue;
      }
      if (ch == ' ' && text_.empty()) {
        continue;  // a text line that started with a blank would break the line
      }
      // A backslash starts an escape in roff; \e prints one.
      text_ += ch == '\\' ? std::string("\\e") : std::string(1, ch);
    }
  }

  // The text line, in lines of at most kTextWidth where its words allow.
  void FlushText() {
    while (!text_.empty() && text_.back() == ' ') {
      text_.pop_back();
    }
    std::string_view rest = text_;
    while (!rest.empty()) {
      std::size_t end = rest.size();
      if (end > kTextWidth) {
        // A blank at index 72 still leaves a line of 72 characters. With no blank that early, the
        // line runs to the next one, so a long word is never split.
        const std::size_t space = rest.rfind(' ', kTextWidth);
        end = space == std::string_view::npos || space == 0 ? rest.find(' ') : space;
        end = end == std::string_view::npos ? rest.size() : end;
      }
      std::string line(rest.substr(0, end));
      // roff reads a line that starts with a period or an apostrophe as a request; the \& in front
      // makes it text.
      if (line[0] == '.' || line[0] == '\'') {
        line.insert(0, "\\&");
      }
      lines_.push_back(std::move(line));
      // Drops the blank at the break as well; the last line has none, hence the min.
      rest.remove_prefix(std::min(rest.size(), end + 1));
    }
    text_.clear();
  }

  std::vector<std::string> lines_;
  std::string text_;
  bool after_name_ = false;
};

// A value's words in parentheses after its name: its meaning, and whether
// it is the default.
std::string InParentheses(const SettingRow& row, const SettingValue& value) {
  const bool is_default = value.name == row.default_value;
  if (value.meaning.empty()) {
    return is_default ? "the default" : "";
  }
  return Concat({is_default ? "the default: " : "", value.meaning});
}

// Adds one setting as a list item. The order matters: each later part continues the text or the
// name's line that the part before left open.
void SettingMdoc(const SettingRow& row, Mdoc& mdoc) {
  mdoc.Macro(Concat({".It Ev ", row.variable}));
  if (!row.same_as.empty()) {
    mdoc.Words(Concat({"The same setting, read where `", row.same_as, "` is not set."}));
    return;
  }
  if (!row.any_value.empty()) {
    mdoc.Words(Concat({Capitalised(row.any_value), ": ", row.summary, "."}));
  } else {
    mdoc.Words(Capitalised(row.summary) + ":");
    const std::span<const SettingValue> values = row.Values();
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Three values read "a, b or c.": at 0 the sum 2 is below 3, at 1 it equals 3, at 2 it is
      // past it. A single value gets just the period.
      const std::string_view separator = i + 2 < values.size()    ? ","
                                         : i + 2 == values.size() ? " or"
                                                                  : ".";
      mdoc.NameMacro(ValueMacroLine(values[i].name));
      const std::string words = InParentheses(row, values[i]);
      mdoc.Words((words.empty() ? "" : " (" + words + ")") + std::string(separator));
    }
  }
  if (!row.more.empty()) {
    // The leading blank ends the sentence before. It also parts these words from a last value
    // without parentheses, where Text would throw on a joined word.
    mdoc.Words(Concat({" ", row.more}));
  }
  if (row.rule != nullptr) {
    const ValueRule& rule = *row.rule;
    std::size_t width = 0;
    for (const RuleRow& rule_row : rule.rows) {
      // The longest name sets the width of the tag column.
      width = std::max(width, rule_row.chosen.size());
    }
    mdoc.NameMacro(ValueMacroLine(rule.value));
    mdoc.Words(Concat({" ", rule.lead}));
    mdoc.Macro(Concat({".Bl -tag -width ", std::string(width, 'x')}));
    for (const RuleRow& rule_row : rule.rows) {
      // Inside .It the macro is called without its period, so ".Cm off" becomes ".It Cm off".
      mdoc.Macro(Concat({".It ", ValueMacroLine(rule_row.chosen).substr(1)}));
      mdoc.Words(rule_row.when);
    }
    mdoc.Macro(".El");
    // Starts a new paragraph, so that the note does not run on from the list.
    mdoc.Macro(".Pp");
    mdoc.Words(rule.note);
  }
}

// Words as a Markdown paragraph, in lines of at most 75 characters where
// the words allow.
std::string Paragraph(std::string_view words) {
  constexpr std::size_t kWidth = 75;
  return FilledWords("", words, 0, kWidth);
}

// A bare bar would end the table cell, so "a|b" becomes "a\|b".
std::string Cell(std::string_view words) {
  std::string text;
  for (const char ch : words) {
    text += ch == '|' ? std::string("\\|") : std::string(1, ch);
  }
  return text;
}

}  // namespace

std::string OptionsMdoc() {
  Mdoc mdoc;
  mdoc.Macro(".Bl -tag -width Ds");
  for (const OptionRow& option : OptionRows()) {
    const std::string_view long_name =
        option.long_name.substr(option.long_name.find_first_not_of('-'));
    const std::string short_name =
        option.short_name == '\0' ? "" : Concat({"Fl ", std::string(1, option.short_name), " , "});
    mdoc.Macro(Concat({".It ", short_name, "Fl Fl ", long_name}));
    mdoc.Words(option.manual);
  }
  mdoc.Macro(".El");
  return mdoc.Take();
}

std::string SettingsMdoc() {
  Mdoc mdoc;
  for (const SettingRow& row : SettingRows()) {
    // One Mdoc serves all rows: the next row's .It flushes what this one left pending, and Take
    // flushes the last.
    SettingMdoc(row, mdoc);
  }
  return mdoc.Take();
}

std::string SettingsMarkdown() {
  std::string text =
      "| variable | what it sets | values | default |\n"
      "|---|---|---|---|\n";
  for (const SettingRow& row : SettingRows()) {
    text += Concat({"| `", row.variable, "` | "});
    if (!row.same_as.empty()) {
      // The two empty cells keep the row at the table's four columns.
      text += Concat({"the same, read where `", row.same_as, "` is not set | | |\n"});
      continue;
    }
    text += Concat({Cell(row.summary), " | ", Cell(row.any_value)});
    const std::span<const SettingValue> values = row.Values();
    for (std::size_t i = 0; i < values.size(); ++i) {
      text += Concat({i == 0 ? "`" : ", `", values[i].name, "`"});
      if (!values[i].meaning.empty()) {
        text += Concat({" (", Cell(values[i].meaning), ")"});
      }
    }
    text += row.default_value.empty() ? std::string(" | unset |\n")
                                      : Concat({" | `", row.default_value, "` |\n"});
  }
  // A second pass, since a paragraph between rows would end the table.
  for (const SettingRow& row : SettingRows()) {
    if (row.rule == nullptr) {
      continue;
    }
    const ValueRule& rule = *row.rule;
    text += '\n';
    text += Paragraph(Concat({"`", row.variable, "=", rule.value, "` ", rule.lead}));
    text += Concat({"\n| ", Cell(row.summary), " | when |\n|---|---|\n"});
    for (const RuleRow& rule_row : rule.rows) {
      text += Concat({"| `", rule_row.chosen, "` | ", Cell(rule_row.when), " |\n"});
    }
    text += '\n';
    text += Paragraph(rule.note);
  }
  return text;
}

}  // namespace hairylark::tools
