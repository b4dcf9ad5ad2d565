// help-pages: the programs' options and settings, from console/host's help
// table, put into the manual pages as they are built, and into the README's
// table of settings, which is kept in the repository.

#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/help_markup.h"
#include "tools/whole_file.h"

namespace {

using hairylark::tools::ReadWholeFile;
using hairylark::tools::WriteWholeFile;

constexpr std::string_view kUsage =
    "usage: help-pages page TEMPLATE PAGE   the manual page PAGE from TEMPLATE, its options\n"
    "                                       and settings put in\n"
    "       help-pages readme README        the README's table of settings made anew\n"
    "       help-pages check-readme README  fails where the README's table is not what the\n"
    "                                       help table gives\n";

// The lines of a page's template that the options and the settings take.
constexpr std::string_view kOptionsLine = "@HAIRYLARK_MAN_OPTIONS@";
constexpr std::string_view kSettingsLine = "@HAIRYLARK_MAN_SETTING_ITEMS@";

// The README's table lies between these two lines.
constexpr std::string_view kReadmeStart =
    "<!-- The table below is made from console/host/help_table.cpp by `make readme`: edit it "
    "there. -->\n";
constexpr std::string_view kReadmeEnd =
    "<!-- End of the table made from console/host/help_table.cpp. -->\n";

// Returns the exit status 1, so callers can report and return in one step; main keeps 2 for wrong
// usage.
int Fail(const std::string& message) {
  std::cerr << "help-pages: " << message << "\n";
  return 1;
}

// The template with each placeholder line replaced; nullopt unless each is
// there once.
std::optional<std::string> FilledPage(const std::string& page) {
  std::string filled;
  int options = 0;
  int settings = 0;
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    // The whole line must match: a placeholder with blanks around it, or within other text, is
    // copied as it is.
    if (line == kOptionsLine) {
      filled += hairylark::tools::OptionsMdoc();
      ++options;
    } else if (line == kSettingsLine) {
      filled += hairylark::tools::SettingsMdoc();
      ++settings;
    } else {
      // getline drops the newline, so it is put back; a template whose last line has none gains
      // one.
      filled += line + "\n";
    }
  }
  // A placeholder met twice is filled in twice, but the counts then reject the whole result.
  if (options != 1 || settings != 1) {
    return std::nullopt;
  }
  return filled;
}

// A README cut so that the three parts, joined in order, give the same text again. Both marker
// lines lie outside `table`, so replacing it keeps them for the next run.
struct ReadmeParts {
  std::string before;  // up to the start line, itself included
  std::string table;
  std::string after;  // from the end line on
};

std::optional<ReadmeParts> SplitReadme(const std::string& readme) {
  const std::size_t start = readme.find(kReadmeStart);
  if (start == std::string::npos) {
    return std::nullopt;
  }
  const std::size_t table = start + kReadmeStart.size();
  // Searched from the end of the start line, so an end line that stands earlier in the README is
  // not taken.
  const std::size_t end = readme.find(kReadmeEnd, table);
  if (end == std::string::npos) {
    return std::nullopt;
  }
  return ReadmeParts{readme.substr(0, table), readme.substr(table, end - table),
                     readme.substr(end)};
}

// The first line where two texts differ, numbered from 1.
std::string FirstDifference(const std::string& have, const std::string& want) {
  // Gives an empty string when no line differs. A missing final newline alone does not show, as
  // getline yields the same lines for "a" and "a\n".
  std::istringstream have_lines(have);
  std::istringstream want_lines(want);
  std::string have_line;
  std::string want_line;
  for (int number = 1;; ++number) {
    const bool more_have = static_cast<bool>(std::getline(have_lines, have_line));
    const bool more_want = static_cast<bool>(std::getline(want_lines, want_line));
    if (!more_have && !more_want) {
      return "";
    }
    if (!more_have || !more_want || have_line != want_line) {
      std::ostringstream difference;
      difference << "line " << number << " of the table is\n  "
                 << (more_have ? have_line : "(none)") << "\nand should be\n  "
                 << (more_want ? want_line : "(none)");
      return difference.str();
    }
  }
}

// The page is filled in memory before anything is written, so an unreadable template, a missing
// placeholder or a throw from the markup leaves the page file untouched.
int Page(const std::string& template_path, const std::string& page_path) {
  const std::optional<std::string> page = ReadWholeFile(template_path);
  if (!page) {
    return Fail("cannot read " + template_path);
  }
  const std::optional<std::string> filled = FilledPage(*page);
  if (!filled) {
    return Fail(template_path + " must have the lines " + std::string(kOptionsLine) + " and " +
                std::string(kSettingsLine) + " once each");
  }
  return WriteWholeFile(page_path, *filled) ? 0 : Fail("cannot write " + page_path);
}

// Builds the table once for both modes: `check` compares it with the README's and writes nothing,
// otherwise it takes the old one's place.
int Readme(const std::string& path, bool check) {
  const std::optional<std::string> readme = ReadWholeFile(path);
  if (!readme) {
    return Fail("cannot read " + path);
  }
  std::optional<ReadmeParts> parts = SplitReadme(*readme);
  if (!parts) {
    return Fail(path + " has no table of settings between the lines\n" + std::string(kReadmeStart) +
                std::string(kReadmeEnd));
  }
  std::string table = "\n";
  table.append(hairylark::tools::SettingsMarkdown()).append("\n");
  if (check) {
    if (parts->table == table) {
      return 0;
    }
    return Fail(path + ": the table of settings is not what console/host/help_table.cpp gives; " +
                "`make readme` writes it anew.\n" + FirstDifference(parts->table, table));
  }
  // Everything outside the markers goes back as it was read.
  return WriteWholeFile(path, parts->before + table + parts->after) ? 0
                                                                    : Fail("cannot write " + path);
}

}  // namespace

int main(int argc, char* argv[]) {
  // argc counts the program's own name, so "page" with its two paths makes 4 and the README
  // commands with one path make 3. Without a command the string is empty and the usage is printed.
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "page" && argc == 4) {
      return Page(argv[2], argv[3]);
    }
    if ((command == "readme" || command == "check-readme") && argc == 3) {
      return Readme(argv[2], command == "check-readme");
    }
  } catch (const std::exception& error) {
    // The markup throws on words it cannot set, such as an unpaired back quote; the message then
    // reaches standard error and the status is 1, which stops a build that runs this.
    return Fail(std::string("the help table: ") + error.what());
  }
  std::cerr << kUsage;
  return 2;
}
