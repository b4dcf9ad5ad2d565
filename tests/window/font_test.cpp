/*
 * Runs the font readers over font files whose right answers are known beforehand. Small builders
 * make PSF1, PSF2 and Unifont hex data in memory, with glyphs that carry their own number or code,
 * so a test can read back from a parsed Font which glyph a code received. The parser tests hand
 * that data straight to ParsePsf and ParseUnifontHex; the FontFiles tests first write it to disk,
 * plain or gzipped, and go through LoadFontFile and LoadFirstFont. The last tests read the fonts
 * installed on the machine and skip themselves when these cannot be loaded.
 */
#include "hairylark/font.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <vector>

#include "hairylark/cp437.h"
#include "tests/window/temp_directory.h"

namespace hairylark {
namespace {

// A glyph whose rows all hold the glyph's own number, so that a test can
// tell which glyph of a file a code got.
Font::Glyph Numbered(int number) {
  Font::Glyph glyph{};
  glyph.fill(static_cast<std::uint8_t>(number));
  // The last row takes the high byte, because fonts of 300 and 512 glyphs need numbers above 255.
  // Glyph 300 (0x012C) has 0x2C in rows 0 to 14 and 0x01 in row 15; below 256 the last row is 0.
  glyph[15] = static_cast<std::uint8_t>(number >> 8);
  return glyph;
}

// Undoes Numbered from the first and last row alone: 0x2C and 0x01 give 0x2C + 0x100 = 300.
int NumberOf(const Font::Glyph& glyph) {
  return glyph[0] | glyph[15] << 8;
}

// Lowest byte first, whatever the byte order of the machine: 32 becomes 0x20, 0, 0, 0. The cast
// drops the bits above the low eight.
void AppendLittle32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// Adds 16 bytes a glyph, so it suits 8 x 16 fonts only; the builders fill other sizes with zeros.
void AppendGlyphs(std::vector<std::uint8_t>& bytes, int count) {
  for (int number = 0; number < count; ++number) {
    const Font::Glyph glyph = Numbered(number);
    bytes.insert(bytes.end(), glyph.begin(), glyph.end());
  }
}

// Glyph n of the test fonts with a Unicode table shows the character of
// CP437 code 255 - n: the order is reversed, so only the table can get it
// right.
std::uint8_t CodeOfGlyph(int glyph) {
  // For 0 to 255 this is its own inverse, so the tests also use it to turn a glyph number back
  // into its code. Higher glyph numbers wrap round (256 gives 255 again), which is why the tables
  // below name characters only for the first 256 glyphs.
  return static_cast<std::uint8_t>(255 - glyph);
}

// The mode goes into the header as given, and with_table sets no bit in it. The caller has to keep
// the two in agreement, as 0x02, 0x03 and 0x06 do with a table.
std::vector<std::uint8_t> Psf1(std::uint8_t mode, int height, bool with_table) {
  std::vector<std::uint8_t> bytes = {0x36, 0x04, mode, static_cast<std::uint8_t>(height)};
  const int count = (mode & 0x01) != 0 ? 512 : 256;
  if (height == 16) {
    AppendGlyphs(bytes, count);
  } else {
    // The length still fits the header: height 14 adds 256 * 14 = 3584 zero bytes. The height is
    // then the one thing the parser can object to.
    bytes.resize(bytes.size() + static_cast<std::size_t>(count * height));
  }
  if (with_table) {
    for (int glyph = 0; glyph < count; ++glyph) {
      if (glyph < 256) {
        const auto character = static_cast<std::uint16_t>(Cp437Glyph(CodeOfGlyph(glyph)));
        // The table holds 16-bit characters, low byte first: code 0xDB, the full block U+2588,
        // becomes 0x88, 0x25.
        bytes.push_back(static_cast<std::uint8_t>(character));
        bytes.push_back(static_cast<std::uint8_t>(character >> 8));
        // A sequence after 0xFFFE belongs to no single character.
        bytes.insert(bytes.end(), {0xFE, 0xFF, 0x41, 0x00, 0x01, 0x03});
      }
      // Ends the entry of this glyph. Glyphs from 256 on get this mark alone, since entries belong
      // to glyphs by position and none may be left out.
      bytes.insert(bytes.end(), {0xFF, 0xFF});
    }
  }
  return bytes;
}

std::vector<std::uint8_t> Psf2(int count, int width, int height, bool with_table) {
  std::vector<std::uint8_t> bytes = {0x72, 0xB5, 0x4A, 0x86};
  // Rows are padded to whole bytes: 8 pixels take (8 + 7) / 8 = 1 byte, 9 pixels take 2.
  const int row_bytes = (width + 7) / 8;
  // Seven 32-bit fields follow the four magic bytes, 4 + 7 * 4 = 32 bytes, the header size given
  // in the second field. A field added here must raise that number too.
  AppendLittle32(bytes, 0);
  AppendLittle32(bytes, 32);
  AppendLittle32(bytes, with_table ? 1 : 0);
  AppendLittle32(bytes, static_cast<std::uint32_t>(count));
  AppendLittle32(bytes, static_cast<std::uint32_t>(row_bytes * height));
  AppendLittle32(bytes, static_cast<std::uint32_t>(height));
  AppendLittle32(bytes, static_cast<std::uint32_t>(width));
  if (width == 8 && height == 16) {
    AppendGlyphs(bytes, count);
  } else {
    bytes.resize(bytes.size() + static_cast<std::size_t>(count * row_bytes * height));
  }
  if (with_table) {
    for (int glyph = 0; glyph < count; ++glyph) {
      if (glyph < 256) {
        std::string utf8;
        // PSF2 tables hold UTF-8 where PSF1 has 16-bit characters, so an entry varies in length
        // with its character.
        AppendUtf8(utf8, Cp437Glyph(CodeOfGlyph(glyph)));
        bytes.insert(bytes.end(), utf8.begin(), utf8.end());
        // 0xFE opens a sequence, here an A with the combining acute accent U+0301. A parser that
        // took its parts as single characters would let each of these glyphs claim the plain A.
        bytes.insert(bytes.end(), {0xFE, 'A', 0xCC, 0x81});
      }
      bytes.push_back(0xFF);
    }
  }
  return bytes;
}

// Unifont lines for every CP437 character, glyph n for code n, and a few
// characters the PC does not have.
std::string HexFor(bool wide_smiley) {
  std::string text = "4E00:" + std::string(64, 'F') + "\n";  // wide, but not wanted
  // Counting down puts the lines in an order unlike that of the codes, so a parser that went by
  // line number would fail.
  for (int code = 255; code >= 0; --code) {
    if (code == 0x00 || code == 0xFF) {
      continue;  // they show as blanks, like 0x20
    }
    char head[16];
    std::snprintf(head, sizeof head,
                  "%04X:", static_cast<unsigned>(Cp437Glyph(static_cast<std::uint8_t>(code))));
    std::string digits;
    for (int row = 0; row < 16; ++row) {
      char pair[3];
      // The last row is 0 and the others hold the code, so reading the rows upside down shows up
      // in a test.
      std::snprintf(pair, sizeof pair, "%02X", row == 15 ? 0 : code);
      digits += pair;
    }
    // Twice the 32 digits makes a glyph 16 pixels wide, which does not fit a cell.
    if (wide_smiley && code == 0x01) {
      digits += digits;
    }
    // These lines end in CR LF while the first ends in LF alone, so the parser meets both.
    text += head + digits + "\r\n";
  }
  return text;
}

class FontFiles : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes,
                    bool compressed) {
    const std::string path = directory_.File(name);
    if (compressed) {
      // gzclose writes out what zlib still buffers, so it has to come before anyone reads the
      // path.
      gzFile file = gzopen(path.c_str(), "wb");
      gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
      gzclose(file);
    } else {
      // The stream is a temporary that is destroyed at the end of this statement. That flushes and
      // closes the file before the path is returned.
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
    return path;
  }

  testing::TempDirectory directory_{"fonts"};
};

TEST(Psf, WithoutATableGlyphNumberIsTheCode) {
  // The 512 and 300 glyph fonts show that surplus glyphs do no harm: a code is one byte and
  // reaches only the first 256.
  for (const auto& bytes : {Psf1(0x00, 16, false), Psf1(0x01, 16, false), Psf2(256, 8, 16, false),
                            Psf2(300, 8, 16, false)}) {
    std::string problem;
    const std::optional<Font> font = ParsePsf(bytes, problem);
    ASSERT_TRUE(font) << problem;
    for (int code = 0; code < 256; ++code) {
      ASSERT_EQ(NumberOf(font->GlyphOf(static_cast<std::uint8_t>(code))), code);
    }
  }
}

TEST(Psf, WithATableEachCodeTakesTheGlyphOfItsCharacter) {
  for (const auto& bytes : {Psf1(0x02, 16, true), Psf1(0x03, 16, true), Psf1(0x06, 16, true),
                            Psf2(256, 8, 16, true), Psf2(512, 8, 16, true)}) {
    std::string problem;
    const std::optional<Font> font = ParsePsf(bytes, problem);
    ASSERT_TRUE(font) << problem;
    // The three blanks are left out because they share one glyph, whose number can match only one
    // of them. For the rest the reversed order is undone: code 65 should get glyph 190, and 255 -
    // 190 is 65.
    for (int code = 1; code < 255; ++code) {
      if (code == 0x20) {
        continue;
      }
      ASSERT_EQ(CodeOfGlyph(NumberOf(font->GlyphOf(static_cast<std::uint8_t>(code)))), code)
          << "code " << code;
    }
    // 0x00, 0x20 and 0xFF are blanks: all take the blank's glyph.
    EXPECT_EQ(font->GlyphOf(0x00), font->GlyphOf(0x20));
    EXPECT_EQ(font->GlyphOf(0xFF), font->GlyphOf(0x20));
  }
}

TEST(Psf, RefusesWhatIsNotAnEightBySixteenFont) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string problem;
  };
  std::vector<std::uint8_t> cut = Psf1(0x00, 16, false);
  // One byte short of the 4 + 256 * 16 = 4100 that the header promises.
  cut.resize(cut.size() - 1);
  std::vector<std::uint8_t> cut2 = Psf2(256, 8, 16, false);
  // Keeps the whole 32-byte header and only 68 bytes of glyphs, so the header can be read but the
  // data does not bear it out.
  cut2.resize(100);
  std::vector<std::uint8_t> few = Psf2(128, 8, 16, false);
  // A table entry here takes 2 + 6 + 2 = 10 bytes, so the ten bytes kept hold the entry of glyph 0
  // and no other.
  std::vector<std::uint8_t> holes = Psf1(0x02, 16, true);
  holes.resize(4 + 256 * 16 + 10);  // the table ends after a few glyphs
  const Case cases[] = {
      {Psf1(0x00, 14, false), "has glyphs 14 pixels high, not 16"},
      {Psf2(256, 9, 16, false), "has 9 x 16 glyphs, not 8 x 16"},
      {Psf2(256, 8, 8, false), "has 8 x 8 glyphs, not 8 x 16"},
      {cut, "is cut short"},
      {cut2, "is cut short or damaged"},
      {few, "has fewer than 256 glyphs"},
      {holes, "has no glyph for"},
      {{'B', 'M', 0, 0, 0, 0}, "is not a PSF font"},
      {{}, "is not a PSF font"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(ParsePsf(c.bytes, problem));
    // rfind from position 0 can match only at the start, so the expected text is a prefix; the
    // message may go on, for instance to name the character.
    EXPECT_EQ(problem.rfind(c.problem, 0), 0U) << problem;
  }
}

TEST(UnifontHex, EachCodeTakesTheGlyphOfItsCharacter) {
  std::string problem;
  const std::optional<Font> font = ParseUnifontHex(HexFor(false), problem);
  ASSERT_TRUE(font) << problem;
  for (int code = 1; code < 255; ++code) {
    ASSERT_EQ(font->GlyphOf(static_cast<std::uint8_t>(code))[0], code) << code;
    ASSERT_EQ(font->GlyphOf(static_cast<std::uint8_t>(code))[15], 0) << code;
  }
  EXPECT_EQ(font->GlyphOf(0x00), font->GlyphOf(0x20));
  // Row 0 of code 0x80 is the byte 0x80, binary 10000000: ink at x = 0 and none at x = 1.
  EXPECT_TRUE(font->Ink(0x80, 0, 0)) << "bit 7 is the leftmost pixel";
  EXPECT_FALSE(font->Ink(0x80, 1, 0));
}

TEST(UnifontHex, RefusesWideOrMissingGlyphs) {
  std::string problem;
  EXPECT_FALSE(ParseUnifontHex(HexFor(true), problem));
  EXPECT_EQ(problem, "has no 8 x 16 glyph for U+263A");
  std::string text = HexFor(false);
  const std::size_t house = text.find("2302:");
  // Removes the whole line with its newline; the + 1 takes in the newline itself. What remains is
  // well formed and lacks just this character.
  text.erase(house, text.find('\n', house) + 1 - house);
  EXPECT_FALSE(ParseUnifontHex(text, problem));
  EXPECT_EQ(problem, "has no glyph for U+2302 (CP437 0x7F)");
}

TEST_F(FontFiles, LoadsEitherKindCompressedOrNot) {
  const std::string hex = HexFor(false);
  const std::vector<std::uint8_t> hex_bytes(hex.begin(), hex.end());
  const std::string paths[] = {
      Write("plain.psf", Psf1(0x02, 16, true), false),
      Write("packed.psf.gz", Psf2(256, 8, 16, true), true),
      Write("plain.hex", hex_bytes, false),
      Write("packed.hex.gz", hex_bytes, true),
  };
  for (const std::string& path : paths) {
    std::string problem;
    const std::optional<Font> font = LoadFontFile(path, problem);
    ASSERT_TRUE(font) << path << ": " << problem;
    // What HexFor writes for code 0xDB: the code in rows 0 to 14 and 0 in the last. In the PSF
    // files the reversed table gives the same code glyph 255 - 219 = 36.
    Font::Glyph hex_block{};
    hex_block.fill(0xDB);
    hex_block[15] = 0;
    const bool is_hex = path.find("hex") != std::string::npos;
    EXPECT_EQ(font->GlyphOf(0xDB), is_hex ? hex_block : Numbered(255 - 0xDB)) << path;
  }
}

TEST_F(FontFiles, TakesTheFirstFontThatLoadsAndSaysWhyOthersDidNot) {
  const std::string missing = directory_.File("missing.psf.gz");
  // A bare header with height 8 and no glyphs: the expected message shows that the height is
  // judged before the length.
  const std::string broken = Write("broken.psf", {0x36, 0x04, 0x00, 0x08}, false);
  const std::string good = Write("good.psf", Psf1(0x00, 16, false), false);
  std::string problem;
  const std::string fallback[] = {missing, broken, good};
  EXPECT_TRUE(LoadFirstFont(fallback, problem));
  // A success leaves no message, even though two files failed before it. Only when none loads are
  // the reasons joined, in the order tried.
  EXPECT_EQ(problem, "");
  const std::string none[] = {missing, broken};
  EXPECT_FALSE(LoadFirstFont(none, problem));
  EXPECT_EQ(problem, missing + " cannot be opened (No such file or directory); " + broken +
                         " has glyphs 8 pixels high, not 16");
}

// The fonts of Debian's packages, where they are installed.
struct SystemFont {
  const char* path;
  const char* package;
};
constexpr SystemFont kSystemFonts[] = {{kConsoleDataFontPath, "console-data"},
                                       {kUnifontHexPath, "unifont"}};

// Line and block characters must join their neighbours: ink at the edges
// they reach, so a frame of them is unbroken. This checks that every code
// got its own character's glyph, in whichever font.
TEST(SystemFonts, LinesAndBlocksReachTheEdgesTheyShouldReach) {
  struct Case {
    std::uint8_t code;
    bool left;
    bool right;
    bool top;
    bool bottom;
  };
  const Case cases[] = {
      {0xC4, true, true, false, false}, {0xB3, false, false, true, true},
      {0xDA, false, true, false, true}, {0xBF, true, false, false, true},
      {0xC0, false, true, true, false}, {0xD9, true, false, true, false},
      {0xC5, true, true, true, true},   {0xCD, true, true, false, false},
      {0xBA, false, false, true, true}, {0xC9, false, true, false, true},
      {0xBC, true, false, true, false}, {0xDC, true, true, false, true},
      {0xDF, true, true, true, false},  {0xDD, true, false, true, true},
      {0xDE, false, true, true, true},
  };
  int loaded = 0;
  for (const SystemFont& system : kSystemFonts) {
    std::string problem;
    const std::optional<Font> font = LoadFontFile(system.path, problem);
    if (!font) {
      std::cout << "not checked: " << problem << " (package " << system.package << ")\n";
      continue;
    }
    ++loaded;
    for (const Case& c : cases) {
      // A row is one byte, so any ink in it makes the byte nonzero; a column needs a look at each
      // of the 16 rows.
      auto ink_in_row = [&](int y) {
        return font->GlyphOf(c.code)[static_cast<std::size_t>(y)] != 0;
      };
      auto ink_in_column = [&](int x) {
        for (int y = 0; y < kGlyphHeightPx; ++y) {
          if (font->Ink(c.code, x, y)) {
            return true;
          }
        }
        return false;
      };
      // Both ways are checked: ink where the character joins a neighbour, and none where it does
      // not. The corner 0xDA must touch the right and bottom edges and stay off the left and top.
      EXPECT_EQ(ink_in_column(0), c.left) << system.path << " code " << int{c.code};
      EXPECT_EQ(ink_in_column(7), c.right) << system.path << " code " << int{c.code};
      EXPECT_EQ(ink_in_row(0), c.top) << system.path << " code " << int{c.code};
      EXPECT_EQ(ink_in_row(15), c.bottom) << system.path << " code " << int{c.code};
    }
    Font::Glyph full{};
    full.fill(0xFF);
    EXPECT_EQ(font->GlyphOf(0xDB), full) << system.path;
    EXPECT_EQ(font->GlyphOf(0x20), Font::Glyph{}) << system.path;
    EXPECT_EQ(font->GlyphOf(0x00), Font::Glyph{}) << system.path;
    EXPECT_EQ(font->GlyphOf(0xFF), Font::Glyph{}) << system.path;
  }
  // One installed font is enough for the test to count; it is skipped only when neither could be
  // loaded.
  if (loaded == 0) {
    GTEST_SKIP() << "neither console-data nor unifont is installed";
  }
}

// console-data's VGA font carries a Unicode table; read through it, every
// code gets the glyph of its own number, as on the PC.
TEST(SystemFonts, ConsoleDataFontIsInTheCodeOrder) {
  std::string problem;
  const std::optional<Font> by_table = LoadFontFile(kConsoleDataFontPath, problem);
  if (!by_table) {
    GTEST_SKIP() << problem << " (package console-data)";
  }
  gzFile file = gzopen(kConsoleDataFontPath, "rb");
  // Room for the header and 256 glyphs, 4100 bytes unpacked. The read stops there, before the
  // table.
  std::vector<std::uint8_t> bytes(4 + 256 * 16);
  gzread(file, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(file);
  // With mode 0 the parser expects 256 glyphs and no table, and so gives each code the glyph of
  // its own number.
  bytes[2] = 0x00;  // the same glyphs without their table
  const std::optional<Font> by_number = ParsePsf(bytes, problem);
  ASSERT_TRUE(by_number) << problem;
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(by_table->GlyphOf(static_cast<std::uint8_t>(code)),
              by_number->GlyphOf(static_cast<std::uint8_t>(code)))
        << "code " << code;
  }
}

}  // namespace
}  // namespace hairylark
