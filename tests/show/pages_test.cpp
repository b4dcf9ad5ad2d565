// The four information pages as they are written: every row's length,
// indent and trailing blanks against the page layout, and the literals.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "hairylark/simulated.h"
#include "show/show.h"

namespace hairylark::testing {
namespace {

// The rows the show writes, in order, read from its redirected output.
std::vector<std::string> WrittenRows() {
  SimulatedMachine machine({.output_redirected = true, .input_redirected = true});
  machine.keys.Type("12345", 0);
  machine.Run(show::RunShow);
  std::vector<std::string> rows;
  const std::string& text = machine.output.Text();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "output ends without a line end";
      break;
    }
    rows.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return rows;
}

// A prose row: its whole length, its indent and how many blanks end it.
struct Prose {
  int length;
  int indent;
  int trailing = 0;
};

// One row of a page: a prose layout, or a literal.
struct PageRow {
  int row;
  std::variant<Prose, std::string> layout;
};

std::string Blanks(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

std::vector<PageRow> ProseRows(int first_row, int indent, std::initializer_list<int> lengths,
                               std::map<int, int> trailing) {
  std::vector<PageRow> rows;
  int row = first_row;
  for (const int length : lengths) {
    rows.push_back(PageRow{row, Prose{length, indent, trailing[row]}});
    ++row;
  }
  return rows;
}

struct Page {
  std::string name;
  std::vector<PageRow> rows;  // in the order they are written
};

std::vector<Page> Layout() {
  std::vector<Page> pages(4);
  pages[0].name = "concept";
  pages[0].rows.push_back({1, std::string("HAIRYLARK SOFTWARE CONCEPT")});
  pages[0].rows.push_back({2, Blanks(2)});
  for (const PageRow& row : ProseRows(3, 6, {70, 71, 65, 70, 65, 69, 69, 71, 72, 63, 60,
                                             66, 69, 69, 66, 69, 71, 66, 71, 67, 74},
                                      {{5, 1}})) {
    pages[0].rows.push_back(row);
  }
  pages[0].rows.push_back({24, Blanks(49) + "PRESS ANY KEY"});

  pages[1].name = "liability";
  pages[1].rows.push_back({1, std::string("LIABILITY")});
  pages[1].rows.push_back({2, Blanks(30)});
  for (const PageRow& row : ProseRows(3, 8, {61, 64, 68, 65, 65, 68, 68, 70, 66, 69, 65, 29},
                                      {{3, 1}, {5, 1}, {7, 1}, {13, 1}, {14, 2}})) {
    pages[1].rows.push_back(row);
  }
  pages[1].rows.push_back({15, Blanks(49) + "PRESS ANY KEY."});

  pages[2].name = "ordering";
  pages[2].rows.push_back({1, std::string("ORDERING INFO")});
  pages[2].rows.push_back({2, std::string()});
  for (const PageRow& row : ProseRows(3, 8, {68, 66, 70, 71, 68, 69, 67, 71, 71, 71, 68, 65},
                                      {{8, 1}, {9, 1}, {13, 1}, {14, 2}})) {
    pages[2].rows.push_back(row);
  }
  pages[2].rows.push_back({15, Blanks(8)});
  pages[2].rows.push_back({16, Blanks(25) + "HairyLark Software"});
  // Rows 17 and 18 are the address lines of the build; checked below.
  pages[2].rows.push_back({17, Prose{0, 25}});
  pages[2].rows.push_back({18, Prose{0, 25}});
  pages[2].rows.push_back({19, Blanks(8)});
  for (const PageRow& row : ProseRows(20, 8, {73, 73, 50}, {})) {
    pages[2].rows.push_back(row);
  }
  pages[2].rows.push_back({23, Blanks(49) + "PRESS ANY KEY."});
  pages[2].rows.push_back({5, std::string("*")});  // the footnote mark, at column 52

  pages[3].name = "footnote";
  pages[3].rows.push_back({2, std::string("*")});  // the mark at column 7
  pages[3].rows.push_back({2, Prose{70, 0}});      // from column 9
  for (const PageRow& row : ProseRows(3, 8, {74, 73, 75, 72, 55}, {{4, 1}, {6, 1}})) {
    pages[3].rows.push_back(row);
  }
  return pages;
}

// What is wrong with a prose row, or nothing.
std::string ProseFault(const std::string& text, const Prose& prose) {
  if (prose.length != 0 && static_cast<int>(text.size()) != prose.length) {
    return "is " + std::to_string(text.size()) + " long, not " + std::to_string(prose.length);
  }
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos) {
    return "has no words";
  }
  if (static_cast<int>(first) != prose.indent) {
    return "is indented " + std::to_string(first) + ", not " + std::to_string(prose.indent);
  }
  if (static_cast<int>(text.size() - 1 - last) != prose.trailing) {
    return "ends in " + std::to_string(text.size() - 1 - last) + " blanks, not " +
           std::to_string(prose.trailing);
  }
  for (const char ch : text) {
    if (ch < 0x20 || ch > 0x7E) {
      return "holds a byte that is not printable ASCII";
    }
  }
  return "";
}

TEST(PagesTest, EveryRowHasTheLengthIndentAndTrailingBlanksOfItsPage) {
  const std::vector<std::string> written = WrittenRows();
  std::size_t next = 0;
  for (const Page& page : Layout()) {
    for (const PageRow& row : page.rows) {
      ASSERT_LT(next, written.size());
      const std::string& text = written[next++];
      SCOPED_TRACE("page " + page.name + ", row " + std::to_string(row.row) + ": \"" + text + "\"");
      if (const auto* literal = std::get_if<std::string>(&row.layout)) {
        EXPECT_EQ(text, *literal);
      } else {
        const Prose& prose = std::get<Prose>(row.layout);
        EXPECT_EQ(ProseFault(text, prose), "");
        if (prose.length == 0) {
          EXPECT_LE(text.size(), 80U) << "an address line ends on the page";
        }
      }
    }
  }
  EXPECT_EQ(next, 70U) << "the title page follows";
}

TEST(PagesTest, ProseIsWordsBetweenSingleBlanksWithTheMarkedPlacesInIt) {
  const std::vector<std::string> written = WrittenRows();
  // Output lines, counted from 0: page 1 is lines 0-23, page 2 lines 24-38,
  // page 3 lines 39-62 and page 4 lines 63-69.
  constexpr std::size_t kMottoLine = 22;      // page 1, row 23
  constexpr std::size_t kAutographLine = 43;  // page 3, row 5
  const std::string& motto_row = written[kMottoLine];
  const std::string& autograph_row = written[kAutographLine];
  EXPECT_TRUE(motto_row.ends_with("--`We'll Distribute Anything.'")) << motto_row;
  ASSERT_GE(autograph_row.size(), 53U);
  EXPECT_EQ(autograph_row.substr(42, 11), "autograph  ") << "columns 43-53";

  // Words stand one blank apart; the only double blank inside a row is the
  // room for the footnote mark after "autograph".
  const std::size_t prose_lines[] = {
      2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,  // page 1
      26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,                                      // page 2
      41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 58, 59, 60,                          // page 3
      64, 65, 66, 67, 68, 69,                                                              // page 4
  };
  for (const std::size_t line : prose_lines) {
    const std::string& text = written[line];
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    ASSERT_NE(first, std::string::npos) << "line " << line + 1;
    const std::string words = text.substr(first, last - first + 1);
    const std::size_t gap = words.find("  ");
    if (line == kAutographLine) {
      EXPECT_EQ(words.substr(gap - 9, 11), "autograph  ");
      EXPECT_EQ(words.find("  ", gap + 2), std::string::npos) << text;
    } else {
      EXPECT_EQ(gap, std::string::npos) << text;
    }
  }

  // The people each page must name.
  const auto page_text = [&](std::size_t first, std::size_t last) {
    std::string text;
    for (std::size_t line = first; line <= last; ++line) {
      text += written[line] + " ";
    }
    return text;
  };
  EXPECT_NE(page_text(2, 22).find("GizmoGus"), std::string::npos);
  EXPECT_NE(page_text(41, 52).find("GizmoGus"), std::string::npos);
  EXPECT_NE(page_text(41, 52).find("$5"), std::string::npos);
  EXPECT_NE(page_text(64, 69).find("Quokka"), std::string::npos);
}

}  // namespace
}  // namespace hairylark::testing
