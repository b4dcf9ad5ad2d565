#pragma once
// The show's finished title page as its text fixture (title_page.txt) has
// it, for the tests that look at it in a real terminal: its 25 rows of
// characters, trailing blanks removed.

#include <fstream>
#include <string>
#include <vector>

namespace hairylark::testing {

inline std::vector<std::string> TitlePageRows(const std::string& fixture_path) {
  std::ifstream file(fixture_path, std::ios::binary);
  std::vector<std::string> rows;
  for (std::string line; std::getline(file, line) && rows.size() < 25;) {
    if (line.size() >= 2 && line.front() == '|' && line.back() == '|') {
      std::string row = line.substr(1, line.size() - 2);
      while (!row.empty() && row.back() == ' ') {
        row.pop_back();
      }
      rows.push_back(row);
    }
  }
  return rows;
}

}  // namespace hairylark::testing
