#pragma once
// What a program showed, update by update: a HeadlessDisplay observer that
// keeps every update's time, cursor and changed cells, so that a test can
// replay the screen at any moment and find where each step drew.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hairylark/simulated.h"

namespace hairylark::testing {

struct CellChange {
  int row = 0;
  int column = 0;
  ScreenCell cell;
};

struct Update {
  std::int64_t at_ns = 0;       // simulated monotonic time
  std::int64_t hundredths = 0;  // time of day, in the clock's hundredths
  CursorState cursor;
  std::vector<CellChange> changes;

  // A Locate shows as a cursor move alone; a PrintLine changes cells.
  bool MovedCursorOnly() const { return changes.empty(); }
  // Whether this update stored the code and attribute at the cell.
  bool Stores(int row, int column, std::uint8_t code, std::uint8_t attribute) const;
};

using Cells = std::array<ScreenCell, kCellCount>;

class Recording {
 public:
  // Starts recording the machine's display; `also` runs after each update.
  explicit Recording(SimulatedMachine& machine, std::function<void(const Update&)> also = nullptr);

  const std::vector<Update>& Updates() const { return updates_; }
  // The screen just after update `index` (before the first: the start-up screen).
  Cells CellsAfter(std::size_t index) const;
  // The first update at or after `from` that passes the test.
  std::optional<std::size_t> Find(const std::function<bool(const Update&)>& test,
                                  std::size_t from = 0) const;
  // The first update that stores this code and attribute at the cell.
  std::optional<std::size_t> FindCell(int row, int column, std::uint8_t code,
                                      std::uint8_t attribute, std::size_t from = 0) const;

 private:
  SimulatedMachine& machine_;
  std::vector<Update> updates_;
};

// Codes of a row's cells, columns first to last, as CP437 bytes.
std::string RowBytes(const Cells& cells, int row, int first = 1, int last = kColumns);
std::string RowBytes(const Screen& screen, int row, int first = 1, int last = kColumns);

// Compares a region of the screen with a picture of it: `codes` as Unicode
// (the CP437 characters), `attributes` one key letter per cell, looked up in
// `key`. Returns every mismatch, one line each, naming row and column.
struct AttributeKey {
  char letter;
  std::uint8_t attribute;
};
std::string RegionMismatches(const Screen& screen, int top, int left,
                             const std::vector<std::string>& codes,
                             const std::vector<std::string>& attributes,
                             const std::vector<AttributeKey>& key);

// A fresh title page as the show leaves it before the logo: white on black,
// cleared, text window rows 1-25.
void ClearTitlePage(Console& console);

inline constexpr std::uint8_t kTitlePageBlank = 0x0F;
inline constexpr std::int64_t kMs = kNanosPerMilli;
inline constexpr std::int64_t kSecond = kNanosPerSecond;

}  // namespace hairylark::testing
