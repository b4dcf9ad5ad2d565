// --help of both programs, their manual pages as mandoc shows them and the
// README's table of settings, against the help table they are made from:
// each option, each setting with its values, their meanings and its
// default, and how HAIRYLARK_COLOUR=auto chooses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "hairylark/help_table.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/child_process.h"

namespace hairylark::testing {
namespace {

// The parts one after the other. (GCC 12 warns, wrongly, of overlapping
// copies in a string literal + a temporary std::string.)
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) {
    text += part;
  }
  return text;
}

// Every run of blanks one space, and lower case: text as it reads,
// wherever its lines were broken.
std::string Flat(std::string_view text) {
  std::string flat;
  for (const char ch : text) {
    if (std::isspace(static_cast<unsigned char>(ch))) {
      // A run at the start adds nothing, while one at the end leaves a single space: "  A\n b "
      // becomes "a b ". Text to be looked for should therefore not end in a blank, unless a blank
      // or a line end must follow it.
      if (!flat.empty() && flat.back() != ' ') {
        flat += ' ';
      }
    } else {
      flat += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
  }
  return flat;
}

std::string Help(const std::string& program) {
  ChildOptions options;
  options.argv = {program, "--help"};
  ChildProcess child(options);
  // The output is read to its end before the wait, since a child still writing into a full pipe
  // would not end.
  std::string output = child.ReadToEnd();
  EXPECT_EQ(child.Wait(), 0) << program;
  return output;
}

// The page as a reader sees it: mandoc's text without its overstrikes.
std::string PageText(const std::string& page) {
  std::string text;
  // The great width keeps mandoc from breaking lines, perhaps at a hyphen, where Flat would put a
  // space that the table's words don't have. The path stands in single quotes, so it must hold
  // none itself.
  std::FILE* pipe = popen(("mandoc -T ascii -O width=1000 '" + page + "' 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    return text;
  }
  char buffer[4096];
  for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, got);
  }
  pclose(pipe);
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bold comes as "N\bN" and underlining as "_\bN". For "_\bN" the test holds at index 0, the
    // two steps lead to index 2, and only "N" is kept.
    if (i + 1 < text.size() && text[i + 1] == '\b') {
      ++i;  // the overstruck character goes, the one after the backspace stays
      continue;
    }
    plain += text[i];
  }
  return plain;
}

// A section's tag lists: each tag (a line indented as the section's text
// is, up to two blanks) and the text indented under it, flattened.
std::map<std::string, std::string> TaggedItems(const std::string& page, const std::string& section,
                                               std::size_t tag_indent) {
  std::map<std::string, std::string> items;
  // The heading has to fill a line of its own, so the same word inside a sentence doesn't match.
  const std::size_t start = page.find("\n" + section + "\n");
  if (start == std::string::npos) {
    return items;
  }
  std::string tag;
  std::string body;
  // `start` is the newline before the heading; the 2 covers that one and the one after it. With
  // start 10 and "DESCRIPTION" (11 letters), the next line begins at 23.
  std::size_t line_start = start + section.size() + 2;
  while (line_start < page.size()) {
    std::size_t end = page.find('\n', line_start);
    // A last line without a newline runs to the end of the page, and line_start then passes the
    // size, which ends the loop.
    end = end == std::string::npos ? page.size() : end;
    const std::string line = page.substr(line_start, end - line_start);
    line_start = end + 1;
    if (!line.empty() && line[0] != ' ') {
      break;  // the next section
    }
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) {
      // An empty line doesn't end an item, so a text of several paragraphs stays whole.
      continue;
    }
    // Nested lists are indented deeper too and so become part of the body. Text before the first
    // tag is gathered as well, but is dropped because no tag is set yet.
    if (indent > tag_indent) {
      body += " " + line;
      continue;
    }
    // A line at the tag's indent or to the left of it closes the item before. If a tag comes twice
    // in the section, the later text replaces the earlier.
    if (!tag.empty()) {
      items[tag] = Flat(body);
    }
    tag.clear();
    body.clear();
    if (indent == tag_indent) {
      // Two blanks end the tag, since a single one may belong to it: "-h, --help  Text" gives the
      // tag "-h, --help" and starts the body with "Text". Without two blanks the whole line is the
      // tag and its text follows below.
      const std::size_t tag_end = line.find("  ", indent);
      tag =
          line.substr(indent, tag_end == std::string::npos ? std::string::npos : tag_end - indent);
      body = tag_end == std::string::npos ? "" : line.substr(tag_end);
    }
  }
  // No further tag line comes to store the last item, so it is stored here.
  if (!tag.empty()) {
    items[tag] = Flat(body);
  }
  return items;
}

// "-h, " before an option's long name, or `none` where it has no short one.
std::string ShortName(const OptionRow& option, std::string_view none) {
  return option.short_name == '\0' ? std::string(none)
                                   : Join({"-", std::string(1, option.short_name), ", "});
}

bool MandocAvailable() {
  return std::system("command -v mandoc > /dev/null 2>&1") == 0;
}

// The values' part of a setting's text, as the table's words read bare.
std::vector<std::string> ValueWords(const SettingRow& row, bool with_default) {
  std::vector<std::string> words;
  for (const SettingValue& value : row.Values()) {
    words.push_back(Flat(value.name));
    if (!value.meaning.empty()) {
      words.push_back(Flat(PlainWords(value.meaning)));
    }
  }
  if (with_default && !row.default_value.empty()) {
    // The parenthesis is left open so that the page may close it at once or say more about the
    // default first.
    words.push_back(Flat(std::string(row.default_value) + " (the default"));
  }
  if (!row.any_value.empty()) {
    words.push_back(Flat(row.any_value));
  }
  return words;
}

TEST(HelpPagesTest, HelpListsEachOptionAndEachSettingWithItsValuesAndDefault) {
  for (const std::string program : {HAIRYLAR_PATH, FLIPSIE_PATH}) {
    const std::string help = Help(program);
    for (const OptionRow& option : OptionRows()) {
      // Four blanks stand in for a missing short name because "-h, " is four wide, which keeps the
      // long names in one column. The blank at the end stops a longer name with the same beginning
      // from matching.
      const std::string line = Join({"  ", ShortName(option, "    "), option.long_name, " "});
      const std::size_t at = help.find("\n" + line);
      // This must end the test, not just note a failure, because substr throws when given npos.
      ASSERT_NE(at, std::string::npos) << program << " --help has no line for " << line;
      // The search goes on past the option's own line, as its help may be broken over several.
      EXPECT_NE(Flat(help.substr(at)).find(Flat(option.help)), std::string::npos) << line;
    }
    for (const SettingRow& row : SettingRows()) {
      const std::size_t at = help.find(Join({"\n  ", row.variable, " "}));
      ASSERT_NE(at, std::string::npos) << program << " --help has no line for " << row.variable;
      // `at` is the newline before the row, so with at 10 and the next newline at 50 the line is
      // the 39 characters from 11 to 49.
      const std::string line = help.substr(at + 1, help.find('\n', at + 1) - at - 1);
      if (!row.same_as.empty()) {
        // A setting that stands for another needs only to name it; its values and default are
        // checked at the other's row.
        EXPECT_NE(line.find(std::string(row.same_as)), std::string::npos) << line;
        continue;
      }
      for (const SettingValue& value : row.Values()) {
        EXPECT_NE(line.find(std::string(value.name)), std::string::npos) << line;
      }
      EXPECT_NE(Flat(help.substr(at)).find(Flat(row.summary)), std::string::npos) << line;
      if (!row.default_value.empty()) {
        EXPECT_NE(Flat(help.substr(at)).find(Join({"(default ", row.default_value, ")"})),
                  std::string::npos)
            << line;
      }
      if (row.rule != nullptr) {
        EXPECT_NE(Flat(help).find(Flat(PlainWords(row.rule->in_short))), std::string::npos)
            << program << " --help: how " << row.variable << "=" << row.rule->value << " chooses";
      }
    }
  }
}

TEST(HelpPagesTest, TheManualPagesSayEachOptionAndEachSettingItsValuesItsDefaultAndItsRule) {
  if (!MandocAvailable()) {
    GTEST_SKIP() << "mandoc is not installed";
  }
  for (const std::string name : {"hairylar.6", "flipsie.6"}) {
    const std::string page = PageText(std::string(MANUAL_PAGES_DIR) + "/" + name);
    std::map<std::string, std::string> options;
    for (const auto& [tag, body] : TaggedItems(page, "DESCRIPTION", 5)) {
      options[tag] = body;
    }
    for (const OptionRow& option : OptionRows()) {
      const std::string tag = Join({ShortName(option, ""), option.long_name});
      // Checked before the lookup below, since operator[] would add an empty item for a missing
      // tag.
      ASSERT_TRUE(options.contains(tag)) << name << " has no item " << tag;
      // The whole text must be equal here, so a word added to the page alone fails. The settings
      // below are looser: each phrase must occur somewhere in the item, in whatever order.
      EXPECT_EQ(options[tag], Flat(PlainWords(option.manual))) << name << ": " << tag;
    }
    const std::map<std::string, std::string> items = TaggedItems(page, "ENVIRONMENT", 5);
    for (const SettingRow& row : SettingRows()) {
      const auto item = items.find(std::string(row.variable));
      ASSERT_NE(item, items.end()) << name << " has no item " << row.variable;
      const std::string& body = item->second;
      if (!row.same_as.empty()) {
        EXPECT_NE(body.find(Flat(row.same_as)), std::string::npos) << row.variable << ": " << body;
        continue;
      }
      std::vector<std::string> words = ValueWords(row, true);
      words.push_back(Flat(row.summary));
      words.push_back(Flat(PlainWords(row.more)));
      if (row.rule != nullptr) {
        // The value and its lead are a tag and its text on the page; flattened, they stand one
        // space apart, as they are joined here.
        words.push_back(Flat(std::string(row.rule->value) + " " + PlainWords(row.rule->lead)));
        for (const RuleRow& rule_row : row.rule->rows) {
          words.push_back(Flat(std::string(rule_row.chosen) + " " + PlainWords(rule_row.when)));
        }
        words.push_back(Flat(PlainWords(row.rule->note)));
      }
      for (const std::string& said : words) {
        EXPECT_NE(body.find(said), std::string::npos)
            << name << ", " << row.variable << " says \"" << said << "\": " << body;
      }
    }
  }
}

TEST(HelpPagesTest, TheReadmesTableHasARowForEachSettingWithItsValuesAndDefault) {
  const std::string readme = ReadTextFile(README_PATH);
  const std::size_t start = readme.find("console/host/help_table.cpp by `make readme`");
  // If the first marker is missing, this search starts at npos and finds nothing either, so both
  // results can be checked afterwards, before substr uses them.
  const std::size_t end = readme.find("<!-- End of the table", start);
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const std::string table = readme.substr(start, end - start);
  for (const SettingRow& row : SettingRows()) {
    const std::size_t at = table.find(Join({"\n| `", row.variable, "` | "}));
    ASSERT_NE(at, std::string::npos) << "no row for " << row.variable;
    std::string line = table.substr(at + 1, table.find('\n', at + 1) - at - 1);
    if (!row.same_as.empty()) {
      EXPECT_NE(line.find(Join({"`", row.same_as, "`"})), std::string::npos) << line;
      continue;
    }
    for (const SettingValue& value : row.Values()) {
      // The backquotes make the name match as a whole, not as a part of a longer word.
      EXPECT_NE(line.find(Join({"`", value.name, "`"})), std::string::npos) << line;
    }
    // The default is left out of these phrases because the table gives it a cell of its own,
    // checked below.
    for (const std::string& said : ValueWords(row, false)) {
      EXPECT_NE(Flat(PlainWords(line)).find(said), std::string::npos) << said << ": " << line;
    }
    const std::string default_cell =
        row.default_value.empty() ? "| unset |" : Join({"| `", row.default_value, "` |"});
    // The default must be the last cell of the row. The line was cut before its newline, so
    // nothing may follow the closing bar.
    EXPECT_TRUE(line.ends_with(default_cell)) << line;
    if (row.rule != nullptr) {
      for (const RuleRow& rule_row : row.rule->rows) {
        // The rule's choices are rows of their own, matched whole from newline to newline. `when`
        // is compared with its markup, not as plain words, since the README's source has that
        // markup too.
        EXPECT_NE(table.find(Join({"\n| `", rule_row.chosen, "` | ", rule_row.when, " |\n"})),
                  std::string::npos)
            << row.variable << "=" << row.rule->value << " choosing " << rule_row.chosen;
      }
      EXPECT_NE(Flat(table).find(Flat(row.rule->note)), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace hairylark::testing
