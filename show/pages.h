#pragma once
// The four information pages, as the rows they are written in: each row's
// text is its indent, its words and, on some rows, one or two trailing
// blanks, and the rows follow one another as they stand on the page.

#include <array>
#include <string_view>

namespace hairylark::show {

// Page 1, the concept page: the yellow title on row 1, then rows 2-24.
inline constexpr std::string_view kConceptTitle = "HAIRYLARK SOFTWARE CONCEPT";
extern const std::array<std::string_view, 23> kConceptRows;

// Page 2, the liability page: the title on row 1, then rows 2-15.
inline constexpr std::string_view kLiabilityTitle = "LIABILITY";
extern const std::array<std::string_view, 14> kLiabilityRows;

// Page 3, the ordering page: the title on row 1, rows 2-14 in white, the
// light green address block on rows 15-19, then rows 20-23 in white; last,
// the blinking footnote mark after "autograph" on row 5.
inline constexpr std::string_view kOrderingTitle = "ORDERING INFO";
extern const std::array<std::string_view, 13> kOrderingRows;
extern const std::array<std::string_view, 5> kOrderingAddressRows;
extern const std::array<std::string_view, 4> kOrderingClosingRows;

// Page 4, the footnote page: the blinking mark at row 2, column 7, and the
// footnote from row 2, column 9 to row 7.
extern const std::array<std::string_view, 6> kFootnoteRows;

inline constexpr std::string_view kFootnoteMark = "*";

}  // namespace hairylark::show
