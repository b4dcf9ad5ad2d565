/*
 * Converts an 80 x 25 text screen between a commented text form, the bytes of an image file and
 * coloured terminal output. ParsePictureText and DecodeScreenImage each yield a ScreenPicture, and
 * FormatPictureText and EncodeScreenImage write one out, so either form can be turned into the
 * other. Characters pass through TextGlyph on the way out and through its inverse, CodeByGlyph, on
 * the way in. Parsing stops at the first mistake and names its line, while decoding keeps what
 * fits on the screen and collects notes about the rest. RenderAnsi needs the cells alone, without
 * a head.
 */
#include "tools/screen_picture.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>

#include "hairylark/cp437.h"
#include "hairylark/palette.h"

namespace hairylark::tools {

namespace {

// On a PC screen codes 0x00 and 0xFF look like a blank. Glyphs of their own keep them apart from
// code 0x20 when the text form is read back.
constexpr char32_t kNullGlyph = U'\u2400';
constexpr char32_t kCode255Glyph = U'\u00A0';

// Indexed by colour number. Backgrounds have three bits and reach only the first eight names,
// since bit 7 of the attribute is blink.
constexpr std::array<const char*, 16> kColourNames = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white"};

// Legend keys for attributes, after the hex digit of a plain colour on
// black: letters first, then further characters as needed.
constexpr std::string_view kLegendKeys = "abcdefghijklmnopqrstuvwxyzGHIJKLMNOPQRSTUVWXYZ";
// The 46 letters above leave out A to F, which are the keys of the plain colours 0x0A to 0x0F. If
// a screen used all 240 other attributes, 194 keys would come from here, U+0100 to U+01C1.
constexpr char32_t kMoreLegendKeys = U'\u0100';

// For example 0x9E is "yellow on blue, blinking": low digit 14, background bits 1, bit 7 set.
std::string DescribeAttribute(std::uint8_t attribute) {
  std::string text = kColourNames[attribute & 0x0F];
  text += " on ";
  text += kColourNames[(attribute >> 4) & 0x07];
  if ((attribute & 0x80) != 0) {
    text += ", blinking";
  }
  return text;
}

// Call it once for each different attribute, as every call for one of 0x10 or more uses up a key.
// 0x07 has the fixed key 7; the first other attribute, say 0x1F, gets a and the next one b.
char32_t LegendKey(std::uint8_t attribute, std::size_t& next_free) {
  if (attribute < 0x10) {
    return static_cast<char32_t>("0123456789ABCDEF"[attribute]);
  }
  const std::size_t index = next_free++;
  if (index < kLegendKeys.size()) {
    return static_cast<char32_t>(kLegendKeys[index]);
  }
  return kMoreLegendKeys + static_cast<char32_t>(index - kLegendKeys.size());
}

std::string Utf8(char32_t character) {
  std::string text;
  AppendUtf8(text, character);
  return text;
}

// The inverse of TextGlyph, built on the first call and then shared. Should two codes have the
// same glyph, emplace keeps the lower one.
const std::map<char32_t, std::uint8_t>& CodeByGlyph() {
  static const std::map<char32_t, std::uint8_t> codes = [] {
    std::map<char32_t, std::uint8_t> map;
    for (int code = 0; code < 256; ++code) {
      map.emplace(TextGlyph(static_cast<std::uint8_t>(code)), static_cast<std::uint8_t>(code));
    }
    return map;
  }();
  return codes;
}

// Takes decimal, or hexadecimal after 0x: "0xB800" gives 47104. Empty text, a sign, a blank, or a
// value too large for unsigned gives nullopt.
std::optional<unsigned> ParseNumber(std::string_view text) {
  unsigned value = 0;
  int base = 10;
  // from_chars does not take the 0x prefix itself, so it is cut off here. A bare "0x" is left as
  // it is and fails as decimal at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// For 0 to 99 only: 5 gives "05".
std::string TwoDigits(int number) {
  return std::string(1, static_cast<char>('0' + number / 10)) +
         static_cast<char>('0' + number % 10);
}

// Fills the digits from the right and drops what does not fit, so the caller must ask for enough
// of them.
std::string Hex(unsigned value, int digits) {
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int at = digits - 1; at >= 0; --at, value >>= 4) {
    text[static_cast<std::size_t>(at)] = "0123456789ABCDEF"[value & 0x0F];
  }
  return text;
}

// Reads the text form line by line.
class PictureParser {
 public:
  // Keeps a view, not a copy: the text must outlive the parser.
  explicit PictureParser(std::string_view text) : text_(text) {}

  // Goes through the text once, the current section deciding how a line is read. The row counters
  // live outside the loop, so a section that is left and entered again goes on with its next row.
  ParsedPicture Parse() {
    ScreenPicture picture;
    std::map<char32_t, std::uint8_t> legend;
    enum class Section { kHead, kLegend, kGlyphs, kColours } section = Section::kHead;
    std::array<bool, 4> head_seen{};
    int glyph_rows = 0;
    int colour_rows = 0;
    std::string_view line;
    while (NextLine(line)) {
      // This holds in every section, so comments and empty lines may also stand between rows.
      if (line.empty() || line.front() == '#') {
        continue;
      }
      if (line == "legend" || line == "glyphs" || line == "colours") {
        section = line == "legend"   ? Section::kLegend
                  : line == "glyphs" ? Section::kGlyphs
                                     : Section::kColours;
        continue;
      }
      switch (section) {
        case Section::kHead:
          if (!HeadField(line, picture.header, head_seen)) {
            return Failure();
          }
          break;
        case Section::kLegend:
          if (!LegendEntry(line, legend)) {
            return Failure();
          }
          break;
        case Section::kGlyphs:
          // The count is raised first and given to Row as the number the line must carry, so rows
          // have to come in order from 01.
          if (!Row(line, ++glyph_rows, [&](int index, char32_t glyph) {
                const auto found = CodeByGlyph().find(glyph);
                if (found == CodeByGlyph().end()) {
                  return Fail("U+" + Hex(static_cast<unsigned>(glyph), glyph > 0xFFFF ? 6 : 4) +
                              " is not a CP437 character");
                }
                picture.cells[static_cast<std::size_t>(index)].code = found->second;
                return true;
              })) {
            return Failure();
          }
          break;
        case Section::kColours:
          if (!Row(line, ++colour_rows, [&](int index, char32_t key) {
                // Looked up at once, so a key's legend line must come before the first colour row
                // that uses it.
                const auto found = legend.find(key);
                if (found == legend.end()) {
                  return Fail("the colour key " + Utf8(key) + " is not in the legend");
                }
                picture.cells[static_cast<std::size_t>(index)].attribute = found->second;
                return true;
              })) {
            return Failure();
          }
          break;
      }
    }
    // The checks from here on concern the whole text. Their messages carry the number of the last
    // line read, not of a faulty one.
    if (std::find(head_seen.begin(), head_seen.end(), false) != head_seen.end()) {
      Fail("the head needs mark, segment, offset and length");
      return Failure();
    }
    if (glyph_rows != kRows || colour_rows != kRows) {
      Fail("there must be 25 glyph rows and 25 colour rows");
      return Failure();
    }
    // The sum is made in int and cannot wrap at 16 bits. Offset 3920 with length 80 just fits;
    // length 81 is refused.
    if (picture.header.offset + picture.header.length > kScreenBytes) {
      Fail("offset + length reaches past the page's 4000 bytes");
      return Failure();
    }
    return ParsedPicture{picture, ""};
  }

 private:
  bool NextLine(std::string_view& line) {
    if (at_ >= text_.size()) {
      return false;
    }
    // Without a last newline find gives npos, which min turns into the end of the text. at_ then
    // lands one past the end and the next call returns false.
    const std::size_t end = std::min(text_.find('\n', at_), text_.size());
    line = text_.substr(at_, end - at_);
    // Drops the carriage return of CRLF line ends, which would otherwise spoil the section names
    // and the closing bar of a row.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    at_ = end + 1;
    ++line_number_;
    return true;
  }

  // Keeps the message and returns false, so that a line reader can return it directly; Parse then
  // hands the message out through Failure.
  bool Fail(const std::string& message) {
    error_ = "line " + std::to_string(line_number_) + ": " + message;
    return false;
  }
  ParsedPicture Failure() const { return ParsedPicture{std::nullopt, error_}; }

  bool HeadField(std::string_view line, board::ScreenImageHeader& header,
                 std::array<bool, 4>& seen) {
    const std::size_t blank = line.find(' ');
    const std::string_view name = line.substr(0, blank);
    // A line without a blank is all name and has an empty value, which ParseNumber refuses.
    const std::string_view value_text =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    const std::optional<unsigned> value = ParseNumber(value_text);
    static constexpr std::array<std::string_view, 4> kNames = {"mark", "segment", "offset",
                                                               "length"};
    const auto field = std::find(kNames.begin(), kNames.end(), name);
    if (field == kNames.end()) {
      return Fail(
          "expected mark, segment, offset or length, or a section: legend, glyphs, colours");
    }
    // The order of kNames decides both the limit and the case below, so the three must change
    // together. The mark is one byte, the other fields 16-bit words.
    const auto index = static_cast<std::size_t>(field - kNames.begin());
    const unsigned limit = index == 0 ? 0xFF : 0xFFFF;
    if (!value || *value > limit) {
      return Fail(std::string(name) + " needs a number from 0 to " + std::to_string(limit) +
                  " (0x for hexadecimal)");
    }
    switch (index) {
      case 0:
        header.mark = static_cast<std::uint8_t>(*value);
        break;
      case 1:
        header.segment = static_cast<std::uint16_t>(*value);
        break;
      case 2:
        header.offset = static_cast<std::uint16_t>(*value);
        break;
      default:
        header.length = static_cast<std::uint16_t>(*value);
        break;
    }
    seen[index] = true;
    return true;
  }

  // Works on characters, not bytes, since a key may take more than one byte. In "a 1F white on
  // blue" the key is a, characters 2 and 3 are the attribute 0x1F, and the words after the next
  // blank are ignored.
  bool LegendEntry(std::string_view line, std::map<char32_t, std::uint8_t>& legend) {
    const std::optional<std::u32string> decoded = DecodeUtf8(line);
    if (!decoded || decoded->size() < 4 || (*decoded)[1] != U' ') {
      return Fail("a legend line is a key, a blank and the attribute in two hex digits");
    }
    const char32_t key = (*decoded)[0];
    std::string digits;
    AppendUtf8(digits, (*decoded)[2]);
    AppendUtf8(digits, (*decoded)[3]);
    const std::optional<unsigned> attribute = ParseNumber("0x" + digits);
    // A fifth character must be a blank: "a 1F0" is refused rather than read as 0x1F.
    if (key == U' ' || key == U'#' || !attribute ||
        (decoded->size() > 4 && (*decoded)[4] != U' ')) {
      return Fail("a legend line is a key, a blank and the attribute in two hex digits");
    }
    // A key may stand for one attribute only, but two keys may have the same attribute.
    if (!legend.emplace(key, static_cast<std::uint8_t>(*attribute)).second) {
      return Fail("the key " + Utf8(key) + " is in the legend twice");
    }
    return true;
  }

  // "NN|" + 80 characters + "|"; each character goes to cell(index, it).
  template <typename Take>
  bool Row(std::string_view line, int row, Take take) {
    // Checked before any cell is touched, so a 26th row cannot reach past the page.
    if (row > kRows) {
      return Fail("more than 25 rows");
    }
    const std::string label = TwoDigits(row) + "|";
    if (!line.starts_with(label)) {
      return Fail("expected row " + label);
    }
    const std::optional<std::u32string> cells = DecodeUtf8(line.substr(label.size()));
    if (!cells) {
      return Fail("not UTF-8");
    }
    // The opening bar went with the label, so 80 cells and the closing bar are left. They are
    // counted as characters, because a glyph may take several bytes in UTF-8.
    if (cells->size() != kColumns + 1 || cells->back() != U'|') {
      return Fail("a row is 80 characters between two bars");
    }
    for (int column = 1; column <= kColumns; ++column) {
      // When take returns false it has already set the message through Fail, so none is added
      // here.
      if (!take(CellIndex(row, column), (*cells)[static_cast<std::size_t>(column - 1)])) {
        return false;
      }
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int line_number_ = 0;
  std::string error_;
};

// FormatPictureText puts this at the top of its output. Each line must start with # for the parser
// to skip it.
constexpr std::string_view kTextFormExplained =
    "# A screen image in text form: the head of the file, a legend of the\n"
    "# colours, then the 25 rows of the 80 x 25 screen twice, as characters\n"
    "# and as colours. `screen-image build` makes the file from it.\n"
    "#\n"
    "# head    mark, segment, offset, length: the file's 7-byte head (0x for\n"
    "#         hexadecimal). The file holds the screen's bytes from offset to\n"
    "#         offset + length - 1, two a cell, the character code first.\n"
    "# legend  a key, a blank, the attribute byte in two hex digits (bit 7\n"
    "#         blink, bits 4-6 background, bits 0-3 foreground), any words.\n"
    "# glyphs  \"NN|\", the 80 characters of screen row NN as the CP437 glyphs\n"
    "#         they show (\u2400 is code 0x00, a no-break space 0xFF), \"|\".\n"
    "# colours \"NN|\", the legend key of each of the 80 cells, \"|\".\n"
    "# Lines starting with # are comments.\n";

// The prefix is as wide as "NN|", which sets each digit above its column, and its # makes the
// parser skip the ruler. Column 20 has 2 in the first line and 0 in the second.
std::string ColumnRuler() {
  std::string tens = "#  ";
  std::string units = "#  ";
  for (int column = 1; column <= kColumns; ++column) {
    tens.push_back(column % 10 == 0 ? static_cast<char>('0' + column / 10) : ' ');
    units.push_back(static_cast<char>('0' + column % 10));
  }
  return tens + "\n" + units + "\n";
}

}  // namespace

// CodeByGlyph is built from this, so a code survives the way out and back only if no lower code
// has its glyph.
char32_t TextGlyph(std::uint8_t code) {
  if (code == 0x00) {
    return kNullGlyph;
  }
  if (code == 0xFF) {
    return kCode255Glyph;
  }
  return Cp437Glyph(code);
}

// The lead byte tells how many bytes follow, and each of those adds six bits: E2 90 80 starts as
// 2, becomes 0x90, then 0x2400. A wrong lead or following byte gives nullopt for the whole text.
std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string decoded;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int extra = 0;
    char32_t value = 0;
    if (lead < 0x80) {
      value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      value = lead & 0x07;
    } else {
      return std::nullopt;
    }
    // The lead and its extra bytes must all be there before the loop below reads them. With two
    // bytes left and extra 2, the character is cut short.
    if (text.size() - at <= static_cast<std::size_t>(extra)) {
      return std::nullopt;  // cut short
    }
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        return std::nullopt;
      }
      value = (value << 6) | (next & 0x3F);
    }
    decoded.push_back(value);
    at += static_cast<std::size_t>(extra) + 1;
  }
  return decoded;
}

ParsedPicture ParsePictureText(std::string_view text) {
  return PictureParser(text).Parse();
}

// Keys are given out in the order in which attributes first appear, row by row, so the same
// picture always gives the same text. order keeps that sequence for the legend, as the map sorts
// by attribute.
std::string FormatPictureText(const ScreenPicture& picture) {
  std::map<std::uint8_t, char32_t> keys;
  std::vector<std::uint8_t> order;
  std::size_t next_free = 0;
  for (const ScreenCell& cell : picture.cells) {
    // The zero only holds the place: emplace tells whether the attribute is new, and only then may
    // LegendKey use up a key.
    if (keys.emplace(cell.attribute, U'\0').second) {
      keys[cell.attribute] = LegendKey(cell.attribute, next_free);
      order.push_back(cell.attribute);
    }
  }

  std::ostringstream out;
  out << kTextFormExplained << "\n";
  const board::ScreenImageHeader& header = picture.header;
  out << "mark 0x" << Hex(header.mark, 2) << "\n"
      << "segment 0x" << Hex(header.segment, 4) << "\n"
      << "offset " << header.offset << "\n"
      << "length " << header.length << "\n\nlegend\n";
  for (const std::uint8_t attribute : order) {
    out << Utf8(keys[attribute]) << " " << Hex(attribute, 2) << " " << DescribeAttribute(attribute)
        << "\n";
  }
  const std::string ruler = ColumnRuler();
  out << "\nglyphs\n" << ruler;
  for (int row = 1; row <= kRows; ++row) {
    out << TwoDigits(row) << "|";
    for (int column = 1; column <= kColumns; ++column) {
      out << Utf8(TextGlyph(picture.cells[static_cast<std::size_t>(CellIndex(row, column))].code));
    }
    out << "|\n";
  }
  out << "\ncolours\n" << ruler;
  for (int row = 1; row <= kRows; ++row) {
    out << TwoDigits(row) << "|";
    for (int column = 1; column <= kColumns; ++column) {
      out << Utf8(keys[picture.cells[static_cast<std::size_t>(CellIndex(row, column))].attribute]);
    }
    out << "|\n";
  }
  return out.str();
}

// Writes the head, then the screen's bytes from offset on. The range may begin or end inside a
// cell: offset 1 with length 3 gives the attribute of cell 0, then the code and attribute of cell
// 1.
std::string EncodeScreenImage(const ScreenPicture& picture) {
  std::string file;
  for (const std::uint8_t byte : picture.header.Encode()) {
    file.push_back(static_cast<char>(byte));
  }
  const int end = picture.header.offset + picture.header.length;
  // The second bound keeps the loop inside the cells whatever the head says.
  for (int address = picture.header.offset; address < end && address < kScreenBytes; ++address) {
    const ScreenCell& cell = picture.cells[static_cast<std::size_t>(address / 2)];
    file.push_back(static_cast<char>(address % 2 == 0 ? cell.code : cell.attribute));
  }
  return file;
}

// Only a file too short for its head gives no picture. Other mismatches become notes, and the data
// that fit are kept.
DecodedImage DecodeScreenImage(std::string_view file) {
  DecodedImage decoded;
  if (file.size() < board::ScreenImageHeader::kSize) {
    decoded.notes.push_back("the file is shorter than the 7-byte head");
    return decoded;
  }
  std::array<std::uint8_t, board::ScreenImageHeader::kSize> head{};
  std::copy_n(file.begin(), head.size(), head.begin());
  ScreenPicture picture;
  picture.header = board::ScreenImageHeader::Decode(head);
  // Another segment is only noted: the data are decoded all the same and the head keeps its value.
  if (picture.header.segment != board::kColourTextSegment) {
    decoded.notes.push_back("segment 0x" + Hex(picture.header.segment, 4) +
                            " is not the colour text screen's 0xB800: FLIPSIE skips these data");
  }
  const std::string_view data = file.substr(head.size());
  // kept shrinks in two steps, to what the file holds and then to the room on the screen. With
  // offset 3990, length 100 and 50 data bytes it is 50, then 10, and the note counts 40 left out.
  std::size_t kept = std::min<std::size_t>(picture.header.length, data.size());
  if (data.size() < picture.header.length) {
    decoded.notes.push_back("the head promises " + std::to_string(picture.header.length) +
                            " data bytes, the file holds " + std::to_string(data.size()));
  } else if (data.size() > picture.header.length) {
    decoded.notes.push_back(std::to_string(data.size() - picture.header.length) +
                            " bytes after the data are left out");
  }
  // An offset at or past the end has no room; subtracting it would give a negative number, huge as
  // size_t.
  const std::size_t room =
      picture.header.offset < kScreenBytes ? kScreenBytes - picture.header.offset : 0;
  if (kept > room) {
    decoded.notes.push_back(std::to_string(kept - room) +
                            " data bytes past the screen's 4000 are left out");
    kept = room;
  }
  for (std::size_t k = 0; k < kept; ++k) {
    const std::size_t address = picture.header.offset + k;
    ScreenCell& cell = picture.cells[address / 2];
    (address % 2 == 0 ? cell.code : cell.attribute) = static_cast<std::uint8_t>(data[k]);
  }
  // The head is made to match what was kept, so that the text form passes the parser's check of
  // offset + length. An offset of 5000 would fail it even with length 0, hence the reset below.
  picture.header.length = static_cast<std::uint16_t>(kept);
  if (picture.header.offset >= kScreenBytes) {
    picture.header.offset = 0;
  }
  decoded.picture = picture;
  return decoded;
}

std::string RenderAnsi(const Page& cells) {
  std::string out;
  for (int row = 1; row <= kRows; ++row) {
    // No attribute equals -1, so each row sets its colours anew, as it must after the reset that
    // ends the row before. Within a row a sequence is written only where the attribute changes.
    int last_attribute = -1;
    for (int column = 1; column <= kColumns; ++column) {
      const ScreenCell& cell = cells[static_cast<std::size_t>(CellIndex(row, column))];
      if (cell.attribute != last_attribute) {
        const auto rgb = [](const Rgb& colour) {
          return std::to_string(colour.red) + ";" + std::to_string(colour.green) + ";" +
                 std::to_string(colour.blue);
        };
        // The leading 0 clears everything first; without it, blinking would carry over to cells
        // that do not blink.
        out += "\x1b[0;";
        if ((cell.attribute & 0x80) != 0) {
          out += "5;";
        }
        out += "38;2;" + rgb(kPcPalette[cell.attribute & 0x0F]) + ";48;2;" +
               rgb(kPcPalette[(cell.attribute >> 4) & 0x07]) + "m";
        last_attribute = cell.attribute;
      }
      out += Cp437Utf8(cell.code);
    }
    // Resets before the newline, so that the last cell's background does not run on into the rest
    // of the terminal.
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace hairylark::tools
