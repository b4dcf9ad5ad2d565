/*
 * Turns a display's change notifications into a list of updates and answers questions about it.
 * The constructor registers an observer that appends one Update per notification; CellsAfter
 * replays those changes into a full screen, while Find and FindCell search them by index. An index
 * found this way can be passed back to CellsAfter, or one less for the screen just before.
 * RegionMismatches and RowBytes work on cells directly, so they need no recording.
 */
#include "tests/show/recording.h"

#include <cstdio>

#include "hairylark/cp437.h"

namespace hairylark::testing {

namespace {

// The Unicode characters of a UTF-8 string, one string per character.
std::vector<std::string> Characters(const std::string& text) {
  // The lead byte gives the length: a full block starts with 0xE2 and takes 3 bytes, a degree sign
  // starts with 0xC2 and takes 2. The cast matters where char is signed, as such bytes would be
  // negative and count as ASCII. The text must be well-formed UTF-8.
  std::vector<std::string> characters;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    characters.push_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

}  // namespace

// Place, code and attribute must all match in one change; the right character in another colour
// does not count.
bool Update::Stores(int row, int column, std::uint8_t code, std::uint8_t attribute) const {
  for (const CellChange& change : changes) {
    if (change.row == row && change.column == column && change.cell.code == code &&
        change.cell.attribute == attribute) {
      return true;
    }
  }
  return false;
}

Recording::Recording(SimulatedMachine& machine, std::function<void(const Update&)> also)
    : machine_(machine) {
  // The observer keeps a pointer to this object, so the recording must stay where it is and live
  // as long as the display can still notify it.
  machine_.display.Observe(
      [this, also = std::move(also)](const Screen& screen, const ScreenChanges& changes) {
        Update update;
        update.at_ns = machine_.clock.MonotonicNs();
        // Ten milliseconds make one hundredth, and the division drops the rest: 1239 ms becomes
        // 123.
        update.hundredths = machine_.clock.TimeOfDayNs() / (10 * kMs);
        update.cursor = screen.Cursor();
        for (int index = 0; index < kCellCount; ++index) {
          if (changes.cells.test(static_cast<std::size_t>(index))) {
            // The index runs row by row from 0, while rows and columns count from 1: index
            // kColumns is row 2, column 1.
            update.changes.push_back(CellChange{index / kColumns + 1, index % kColumns + 1,
                                                screen.Cells()[static_cast<std::size_t>(index)]});
          }
        }
        // The update is stored before `also` runs, so the callback finds it in Updates() too. Its
        // reference may dangle once a later update makes the vector grow.
        updates_.push_back(std::move(update));
        if (also) {
          also(updates_.back());
        }
      });
}

Cells Recording::CellsAfter(std::size_t index) const {
  Cells cells{};
  // Later changes overwrite earlier ones. An index past the end gives the latest screen.
  for (std::size_t at = 0; at <= index && at < updates_.size(); ++at) {
    for (const CellChange& change : updates_[at].changes) {
      cells[static_cast<std::size_t>(CellIndex(change.row, change.column))] = change.cell;
    }
  }
  return cells;
}

std::optional<std::size_t> Recording::Find(const std::function<bool(const Update&)>& test,
                                           std::size_t from) const {
  // A `from` beyond the last update finds nothing.
  for (std::size_t index = from; index < updates_.size(); ++index) {
    if (test(updates_[index])) {
      return index;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> Recording::FindCell(int row, int column, std::uint8_t code,
                                               std::uint8_t attribute, std::size_t from) const {
  return Find([&](const Update& update) { return update.Stores(row, column, code, attribute); },
              from);
}

std::string RowBytes(const Cells& cells, int row, int first, int last) {
  std::string bytes;
  for (int column = first; column <= last; ++column) {
    bytes.push_back(
        static_cast<char>(cells[static_cast<std::size_t>(CellIndex(row, column))].code));
  }
  return bytes;
}

std::string RowBytes(const Screen& screen, int row, int first, int last) {
  return RowBytes(screen.Cells(), row, first, last);
}

std::string RegionMismatches(const Screen& screen, int top, int left,
                             const std::vector<std::string>& codes,
                             const std::vector<std::string>& attributes,
                             const std::vector<AttributeKey>& key) {
  std::string mismatches;
  char line[160];
  for (std::size_t row = 0; row < codes.size(); ++row) {
    const std::vector<std::string> characters = Characters(codes[row]);
    for (std::size_t column = 0; column < characters.size(); ++column) {
      const int screen_row = top + static_cast<int>(row);
      const int screen_column = left + static_cast<int>(column);
      const ScreenCell& cell = screen.Cell(screen_row, screen_column);
      std::optional<std::uint8_t> attribute;
      // A letter missing from the key, or an attribute picture that is too short, leaves the
      // attribute empty. The cell then counts as a mismatch and is reported as wanting 00.
      for (const AttributeKey& entry : key) {
        if (row < attributes.size() && column < attributes[row].size() &&
            entry.letter == attributes[row][column]) {
          attribute = entry.attribute;
        }
      }
      if (Cp437Utf8(cell.code) != characters[column] || !attribute ||
          cell.attribute != *attribute) {
        std::snprintf(line, sizeof line,
                      "row %d, column %d: has '%s' in %02X, the picture wants '%s' in %02X\n",
                      screen_row, screen_column, Cp437Utf8(cell.code).c_str(),
                      static_cast<unsigned>(cell.attribute), characters[column].c_str(),
                      static_cast<unsigned>(attribute.value_or(0)));
        mismatches += line;
      }
    }
  }
  return mismatches;
}

void ClearTitlePage(Console& console) {
  // The colour is set before clearing because the tests expect the blanks in bright white on
  // black, 0x0F.
  console.SetColour(15, 0, 0);
  console.SetTextWindow(1, 25);
  console.ClearScreen();
}

}  // namespace hairylark::testing
