// The key decoder, case by case: what the terminal sends for a key press,
// and when, against the PC key the program reads.

#include "console/terminal/private/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/private/terminal_questions.h"
#include "tests/support/hex_bytes.h"

namespace hairylark {
namespace {

// Feeds bytes to a KeyDecoder as a terminal would send them and compares what comes out: key
// bytes, PC scan codes and the terminal's own answers. The decoder appends keys to a list the
// caller passes in: a string takes the character byte alone, while a vector of PcKey also takes
// the scan code. Time is an argument in nanoseconds, so the tests choose each moment and nothing
// sleeps. Most cases go through DecodeAll, which lets waits run out between bursts; tests about
// exact moments, or about what one key leaves behind for the next, call Feed and Expire
// themselves.
constexpr std::int64_t kMs = kNanosPerMilli;
// Taken from the decoder, so rows written with it follow a change of the wait. Rows with times in
// milliseconds do not: they need a wait longer than 10 ms, for the character in two bursts, and of
// at most 200 ms, for the two Esc presses apart.
constexpr std::int64_t kWait = KeyDecoder::kSequenceWaitNs;

// Bytes that arrive together at a moment.
struct Burst {
  std::string bytes;
  // Left out in rows with a single burst. Later bursts must not lie before earlier ones, since the
  // last one's moment is taken as the end of the input.
  std::int64_t at_ns = 0;
};

struct Case {
  const char* name;
  // Must hold at least one burst, because the tests read the moment of the last one with back().
  // Input with no bytes is written as one empty burst.
  std::vector<Burst> input;
  std::string keys;  // once the last sequence has had its wait
};

// The keys the input gives, and the terminal's answers kept.
struct Decoded {
  std::string keys;
  std::vector<std::string> reports;
};

// Plays the bursts in order into a fresh decoder. The end must lie at least one wait after the
// last burst, or a sequence still open would fail the checks on the state below.
Decoded DecodeAll(const std::vector<Burst>& input, std::int64_t end_ns) {
  KeyDecoder decoder;
  Decoded decoded;
  for (const Burst& burst : input) {
    // Comes before the burst's bytes, so that a wait that has run out gives its key first. With
    // Esc at 0 and x at kWait, this gives 0x1B and x is then a plain letter; without it the two
    // would read as Alt-x.
    decoder.Expire(burst.at_ns, decoded.keys);
    for (const char byte : burst.bytes) {
      // Where char is signed, a byte such as 0xE9 is negative; the cast gives the decoder 233
      // again.
      decoder.Feed(static_cast<std::uint8_t>(byte), burst.at_ns, decoded.keys);
    }
  }
  decoder.Expire(end_ns, decoded.keys);
  // Checked for each input that passes through here: once the wait is over, neither half a
  // sequence nor half an answer may swallow the next key.
  EXPECT_EQ(decoder.CurrentState(), KeyDecoder::State::kGround);
  EXPECT_FALSE(decoder.ReadingAnswer());
  decoded.reports = decoder.TakeReports();
  return decoded;
}

std::string Decode(const std::vector<Burst>& input, std::int64_t end_ns) {
  return DecodeAll(input, end_ns).keys;
}

// Built by count and character, since a string made from the literal "\0" would end at the zero
// and be empty. Adding it to other strings keeps the zero byte.
const std::string kNul(1, '\0');

// Each row gives a name, the bursts and the key bytes expected. For C3 A9, the UTF-8 form of é,
// that is its CP437 byte 0x82; the euro sign, E2 82 AC, has none and gives 0x00. A sequence that
// breaks off still counts as one key, and the byte that broke it is read afresh: ESC [ 1 CR gives
// 0x00, then 0x0D. An answer broken off, which begins ESC [ ?, gives no key at all, so ESC [ ? 2 0
// CR leaves just 0x0D.
const Case kCases[] = {
    // Keys with a character come as they are.
    {"letters and digits", {{"aZ9 ~"}}, "aZ9 ~"},
    {"Enter", {{"\r"}}, "\r"},
    {"Ctrl-Enter", {{"\n"}}, "\n"},
    {"Tab", {{"\t"}}, "\t"},
    {"Backspace sends DEL", {{"\x7f"}}, "\x08"},
    {"Ctrl-H", {{"\x08"}}, "\x08"},
    {"Ctrl-A, Ctrl-S, Ctrl-Q, Ctrl-Z", {{"\x01\x13\x11\x1a"}}, "\x01\x13\x11\x1a"},
    {"Ctrl-\\ ] ^ _", {{"\x1c\x1d\x1e\x1f"}}, "\x1c\x1d\x1e\x1f"},
    {"Ctrl-@", {{kNul}}, kNul},
    {"Esc alone, after its wait", {{"\x1b"}}, "\x1b"},
    {"two Esc presses apart", {{"\x1b", 0}, {"\x1b", 200 * kMs}}, "\x1b\x1b"},
    {"Esc, then a letter later", {{"\x1b", 0}, {"x", kWait}}, "\x1bx"},

    // Keys without a character give 0x00 once.
    {"cursor keys, CSI", {{"\x1b[A\x1b[B\x1b[C\x1b[D"}}, kNul + kNul + kNul + kNul},
    {"cursor keys, SS3", {{"\x1bOA\x1bOD"}}, kNul + kNul},
    {"Home and End, three forms", {{"\x1b[H\x1b[1~\x1bOF\x1b[4~"}}, std::string(4, '\0')},
    {"Ins Del PgUp PgDn", {{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}}, std::string(4, '\0')},
    {"F1-F4, SS3", {{"\x1bOP\x1bOQ\x1bOR\x1bOS"}}, std::string(4, '\0')},
    {"F5 and F12", {{"\x1b[15~\x1b[24~"}}, kNul + kNul},
    {"Ctrl-Right, modifiers", {{"\x1b[1;5C"}}, kNul},
    {"Shift-F5, modifiers", {{"\x1b[15;2~"}}, kNul},
    {"old xterm modified F1", {{"\x1bO2P"}}, kNul},
    {"Linux console F1 and F5", {{"\x1b[[A\x1b[[E"}}, kNul + kNul},
    {"rxvt Shift-Ins and Ctrl-Del", {{"\x1b[2$\x1b[3^"}}, kNul + kNul},
    {"rxvt Ctrl-Up", {{"\x1bOa"}}, kNul},
    {"modifyOtherKeys", {{"\x1b[27;5;105~"}}, kNul},
    {"Alt-x", {{"\x1bx"}}, kNul},
    {"Alt-Enter and Alt-Backspace", {{"\x1b\r\x1b\x7f"}}, kNul + kNul},
    {"Alt-[ after its wait", {{"\x1b["}}, kNul},
    {"Alt-O after its wait", {{"\x1bO"}}, kNul},
    {"Alt-Esc", {{"\x1b\x1b"}}, kNul},
    {"Alt with a cursor key, rxvt", {{"\x1b\x1b[A"}}, kNul},
    {"Alt with a UTF-8 character", {{"\x1b\xc3\xa9"}}, kNul},
    {"a key between sequences", {{"\x1b[Aq\x1b[B"}}, kNul + "q" + kNul},

    // Typed characters: their CP437 byte, else 0x00.
    {"UTF-8 with a CP437 byte", {{"\xc3\xa9\xc2\xa3\xce\xb1"}}, "\x82\x9c\xe0"},
    {"UTF-8 beyond CP437", {{"\xe2\x82\xac\xf0\x9f\x98\x80"}}, kNul + kNul},
    {"the form of a control code", {{"\xe2\x99\xaa"}}, "\x0d"},
    {"a character in two bursts", {{"\xc3", 0}, {"\xa9", 10 * kMs}}, "\x82"},

    // Broken input gives one key, never a burst.
    {"overlong parameters", {{"\x1b[" + std::string(300, '9') + "Z"}}, kNul},
    {"a sequence cut short", {{"\x1b[1;5"}}, kNul},
    {"cut short, then a key later", {{"\x1b[1;5", 0}, {"a", kWait}}, kNul + "a"},
    {"cut short by Enter", {{"\x1b[1\r"}}, kNul + "\r"},
    {"cut short by a new sequence", {{"\x1b[1\x1b[A"}}, kNul + kNul},
    {"unknown final byte", {{"\x1b[99z"}}, kNul},
    {"Latin-1 byte alone", {{"\xe9"}}, kNul},
    {"Latin-1 byte, then a letter", {{"\xe9x"}}, kNul + "x"},
    {"stray continuation bytes", {{"\x80"}}, kNul},
    {"invalid bytes", {{"\xc0\xff"}}, kNul + kNul},
    {"overlong UTF-8", {{"\xe0\x80\xaf"}}, kNul},
    {"UTF-16 surrogate", {{"\xed\xa0\x80"}}, kNul},
    {"a character cut short by Esc", {{"\xe2\x82\x1b[A"}}, kNul + kNul},

    // The terminal's answers to the console's questions are no keys, nor
    // what is left of one broken off.
    {"a DECRPM answer", {{"\x1b[?2026;2$y"}}, ""},
    {"a device attributes answer", {{"\x1b[?62;22;52c"}}, ""},
    {"answers between keys", {{"a\x1b[?2026;1$y\x1b[?1;2cb"}}, "ab"},
    {"an answer in two bursts", {{"\x1b[?2026", 0}, {";2$y", 5 * kMs}}, ""},
    {"an answer cut short", {{"\x1b[?2026;2"}}, ""},
    {"an answer cut short by a key", {{"\x1b[?20\r"}}, "\r"},
    {"an answer cut short by a sequence", {{"\x1b[?2\x1b[A"}}, kNul},
};

TEST(KeyDecoderTest, EveryCase) {
  for (const Case& c : kCases) {
    const std::int64_t last_ns = c.input.back().at_ns;
    // Compared as hex, so that zeros and control bytes can be read in a failure message. The end
    // is one wait after the last burst, which lets a lone Esc or a sequence cut short give its
    // key.
    EXPECT_EQ(HexBytes(Decode(c.input, last_ns + kWait)), HexBytes(c.keys)) << c.name;
  }
}

// Keys without a character, as the terminal sends them, against the PC's
// scan code of each from its keyboard documentation: the plain keys, their
// Shift, Ctrl and Alt forms, Alt with letters and digits.
struct ScanCase {
  const char* name;
  // Some rows split the literal, as in "\x1b" "a", because a hex escape takes in all the hex
  // digits that follow it: unsplit, it would be the single escape \x1ba.
  std::string bytes;
  // 0x00 where no scan code is expected. The character code is not in the table, as it must be
  // 0x00 in each row.
  int scan_code;
};

// The number after the semicolon is 1 plus the modifiers held: Shift 1, Alt 2, Ctrl 4, Meta 8. So
// ESC [ 1 ; 5 C is Ctrl-Right, 0x74. In 1;6 both Shift and Ctrl are held, and Ctrl decides, giving
// 0x74 again. 1;9 is Meta, taken as Alt, so Down gives 0xA0. Shift-Up has no code of its own and
// falls back to the plain 0x48.
const ScanCase kScanCases[] = {
    {"Up, CSI", "\x1b[A", 0x48},
    {"Up, SS3", "\x1bOA", 0x48},
    {"Down", "\x1b[B", 0x50},
    {"Right", "\x1b[C", 0x4D},
    {"Left", "\x1bOD", 0x4B},
    {"Home, CSI H", "\x1b[H", 0x47},
    {"Home, SS3 H", "\x1bOH", 0x47},
    {"Home, vt220", "\x1b[1~", 0x47},
    {"Home, rxvt", "\x1b[7~", 0x47},
    {"End, CSI F", "\x1b[F", 0x4F},
    {"End, vt220", "\x1b[4~", 0x4F},
    {"End, rxvt", "\x1b[8~", 0x4F},
    {"Ins", "\x1b[2~", 0x52},
    {"Del", "\x1b[3~", 0x53},
    {"PgUp", "\x1b[5~", 0x49},
    {"PgDn", "\x1b[6~", 0x51},
    {"F1, SS3", "\x1bOP", 0x3B},
    {"F2, SS3", "\x1bOQ", 0x3C},
    {"F3, SS3", "\x1bOR", 0x3D},
    {"F4, SS3", "\x1bOS", 0x3E},
    {"F1, rxvt", "\x1b[11~", 0x3B},
    {"F4, rxvt", "\x1b[14~", 0x3E},
    {"F1, Linux console", "\x1b[[A", 0x3B},
    {"F5, Linux console", "\x1b[[E", 0x3F},
    {"F5", "\x1b[15~", 0x3F},
    {"F6", "\x1b[17~", 0x40},
    {"F7", "\x1b[18~", 0x41},
    {"F8", "\x1b[19~", 0x42},
    {"F9", "\x1b[20~", 0x43},
    {"F10", "\x1b[21~", 0x44},
    {"F11", "\x1b[23~", 0x85},
    {"F12", "\x1b[24~", 0x86},
    {"Shift-Tab", "\x1b[Z", 0x0F},
    {"Ctrl-@", kNul, 0x03},
    {"Ctrl-Left", "\x1b[1;5D", 0x73},
    {"Ctrl-Right", "\x1b[1;5C", 0x74},
    {"Ctrl-Home", "\x1b[1;5H", 0x77},
    {"Ctrl-End", "\x1b[1;5F", 0x75},
    {"Ctrl-PgUp", "\x1b[5;5~", 0x84},
    {"Ctrl-PgDn", "\x1b[6;5~", 0x76},
    {"Shift-Up has no code of its own", "\x1b[1;2A", 0x48},
    {"Shift-F1", "\x1b[1;2P", 0x54},
    {"Shift-F1, old xterm", "\x1bO2P", 0x54},
    {"Shift-F5", "\x1b[15;2~", 0x58},
    {"Ctrl-F1", "\x1b[1;5P", 0x5E},
    {"Ctrl-F10", "\x1b[21;5~", 0x67},
    {"Alt-F4", "\x1b[1;3S", 0x6B},
    {"Alt-F12", "\x1b[24;3~", 0x8C},
    {"Ctrl-Shift-Right, Ctrl first", "\x1b[1;6C", 0x74},
    {"Alt-Up", "\x1b[1;3A", 0x98},
    {"Alt-Up, rxvt", "\x1b\x1b[A", 0x98},
    {"Alt-Down, Meta in xterm", "\x1b[1;9B", 0xA0},
    {"rxvt Shift-Ins", "\x1b[2$", 0x52},
    {"rxvt Ctrl-Del", "\x1b[3^", 0x93},
    {"rxvt Ctrl-Up", "\x1bOa", 0x8D},
    {"rxvt Shift-Left", "\x1b[d", 0x4B},
    {"Alt-A", "\x1b" "a", 0x1E},
    {"Alt-X", "\x1bx", 0x2D},
    {"Alt-Q with Shift", "\x1bQ", 0x10},
    {"Alt-M", "\x1bm", 0x32},
    {"Alt-1", "\x1b" "1", 0x78},
    {"Alt-0", "\x1b" "0", 0x81},
    {"Alt-=", "\x1b=", 0x83},
    {"Alt-Backspace", "\x1b\x7f", 0x0E},
    {"Alt-P, which could have begun a control string", "\x1bP", 0x19},
    // Keys the PC did not have, and sequences no table knows: 0x00.
    {"an unknown final byte", "\x1b[99z", 0x00},
    {"modifyOtherKeys", "\x1b[27;5;105~", 0x00},
    {"a numbered key the PC had not", "\x1b[25~", 0x00},
    {"overlong parameters", "\x1b[" + std::string(300, '9') + "Z", 0x00},
    {"a sequence cut short", "\x1b[1;5", 0x00},
    {"Alt with a UTF-8 character", "\x1b\xc3\xa9", 0x00},
    {"a character beyond CP437", "\xe2\x82\xac", 0x00},
};

TEST(KeyDecoderTest, KeysWithoutACharacterCarryThePcsScanCode) {
  for (const ScanCase& c : kScanCases) {
    KeyDecoder decoder;
    std::vector<PcKey> keys;
    for (const char byte : c.bytes) {
      decoder.Feed(static_cast<std::uint8_t>(byte), 0, keys);
    }
    // Needed by the rows that nothing but silence completes, such as ESC P, which might still
    // become a control string, or ESC [ 1 ; 5 without its final byte.
    decoder.Expire(kWait, keys);
    // An ASSERT, since keys[0] is read next. It also checks that a sequence gives one key, not one
    // for each of its bytes.
    ASSERT_EQ(keys.size(), 1U) << c.name;
    EXPECT_EQ(keys[0].code, 0x00) << c.name;
    EXPECT_EQ(keys[0].scan_code, c.scan_code) << c.name;
  }
}

// Uses one decoder for the whole stream, unlike the table above, so that a parameter or scan code
// left over from one key would show up in the next.
TEST(KeyDecoderTest, EachKeyGetsItsOwnScanCodeWhateverCameBeforeIt) {
  KeyDecoder decoder;
  std::vector<PcKey> keys;
  // An answer broken off by a key, a sequence cut short by another, Esc
  // alone, then a letter.
  const std::string bytes = "\x1b[?2\x1b[A\x1b[1\x1b[[A\x1bOS" "a\x1b[6~";
  for (const char byte : bytes) {
    decoder.Feed(static_cast<std::uint8_t>(byte), 0, keys);
  }
  // Fed apart from the string and followed by Expire, so that it ends as a lone Esc; with b
  // straight behind it, the pair would be Alt-b.
  decoder.Feed(0x1B, 0, keys);
  decoder.Expire(kWait, keys);
  decoder.Feed('b', kWait, keys);
  // In order: the broken answer gives nothing and Up follows; ESC [ 1, cut short, gives zeros in
  // both places; then F1, F4, the letter a, PgDn, Esc and b. Keys with a character have scan code
  // 0x00.
  const std::vector<PcKey> expected = {{0x00, 0x48}, {0x00, 0x00}, {0x00, 0x3B}, {0x00, 0x3E},
                                       {'a', 0x00},  {0x00, 0x51}, {0x1B, 0x00}, {'b', 0x00}};
  // Stops the test when the counts differ, as the loop below indexes both lists by the same
  // position.
  ASSERT_EQ(keys.size(), expected.size());
  for (std::size_t at = 0; at < keys.size(); ++at) {
    EXPECT_EQ(keys[at].code, expected[at].code) << "key " << at;
    EXPECT_EQ(keys[at].scan_code, expected[at].scan_code) << "key " << at;
  }
}

TEST(KeyDecoderTest, TheTerminalsAnswersAreKeptForTheConsole) {
  KeyDecoder decoder;
  std::string keys;
  // A std::string rather than the bare literal: a loop over the literal would also feed its
  // closing zero byte, which the decoder reads as Ctrl-@.
  for (const char byte : std::string("\x1b[?2026;2$ya\x1b[?20\rb\x1b[?62;22c")) {
    decoder.Feed(static_cast<std::uint8_t>(byte), 0, keys);
  }
  // The CR that breaks the second answer off is itself a key and must not be lost with it.
  EXPECT_EQ(keys, "a\rb");
  // A report is kept without its leading ESC [, from the question mark to the final byte.
  const std::vector<std::string> expected = {"?2026;2$y", "?62;22c"};
  EXPECT_EQ(decoder.TakeReports(), expected) << "the broken one is not among them";
  EXPECT_TRUE(decoder.TakeReports().empty()) << "each once";
}

// The answers to the questions asked at start (terminal_questions.h) as
// the terminals here give them, and broken ones, among keys: the keys the
// program reads, and what the answers say of 24-bit colour. An answer
// typed after the device attributes says nothing: the terminal has
// answered by then.
TEST(KeyDecoderTest, TheAnswersAboutColourAmongKeys) {
  struct AnswerCase {
    const char* name;
    std::vector<Burst> input;
    std::string keys;
    // Expected yes when the pen comes back as exactly 170, 85, 0, with colons or semicolons and
    // with or without the empty colour space field. 170:86:0 and the palette form 38:5:130 mean
    // no. For urxvt, versions 9;3 and 9;25 mean yes, 9;2 and 8;9 no.
    bool true_colour;
    // Independent of the colour: a pen read back without the attributes gives true_colour but not
    // answered.
    bool answered;  // the device attributes came
  };
  const std::string kXtermAttributes = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  const AnswerCase cases[] = {
      // Answered yes.
      {"xterm 379 reads the pen back",
       {{"\x1b[?2026;0$y\x1bP1$r0;38:2::170:85:0m\x1b\\" + kXtermAttributes}},
       "",
       true,
       true},
      {"the pen with semicolons", {{"\x1bP1$r0;38;2;170;85;0m\x1b\\\x1b[?62c"}}, "", true, true},
      {"kitty 0.26.5 reads the pen back, without its colour space",
       {{"\x1bP1$r38:2:170:85:0m\x1b\\\x1b[?62;c"}},
       "",
       true,
       true},
      {"the pen among others", {{"\x1bP1$r1;38:2:170:85:0;4m\x1b\\\x1b[?62c"}}, "", true, true},
      {"urxvt 9.30 gives its version",
       {{"\x1b[?2026;0$y\x1b]702;rxvt-unicode;urxvt;9;3\x07\x1b[?1;2c"}},
       "",
       true,
       true},
      {"an urxvt that gives two digits, 9.25",
       {{"\x1b]702;rxvt-unicode;urxvt;9;25\x1b\\\x1b[?1;2c"}},
       "",
       true,
       true},
      // Answered no.
      {"the nearest of the 256 colours read back",
       {{"\x1bP1$r0;38:5:130m\x1b\\\x1b[?62c"}},
       "",
       false,
       true},
      {"another 24-bit pen read back",
       {{"\x1bP1$r0;38:2::170:86:0m\x1b\\\x1b[?62c"}},
       "",
       false,
       true},
      {"VTE 0.70: a pen not understood", {{"\x1bP0$r\x1b\\\x1b[?65;1;9c"}}, "", false, true},
      {"urxvt 9.22 gives 9;2",
       {{"\x1b]702;rxvt-unicode;urxvt;9;2\x07\x1b[?1;2c"}},
       "",
       false,
       true},
      {"urxvt 8.9", {{"\x1b]702;rxvt-unicode;urxvt;8;9\x07\x1b[?1;2c"}}, "", false, true},
      // No answer but the attributes.
      {"st 0.9, alacritty 0.11", {{"\x1b[?6c"}}, "", false, true},
      {"tmux 3.3a", {{"\x1b[?1;2c"}}, "", false, true},
      {"no answer yet", {{"", 0}}, "", false, false},
      // Answers arriving with keys.
      {"keys before, between and after",
       {{"a\x1bP1$r0;38:2::170:85:0m\x1b\\b\x1b[?62cc"}},
       "abc",
       true,
       true},
      {"the answer in two bursts",
       {{"x\x1bP1$r0;38:2::", 0}, {"170:85:0m\x1b\\y", 5 * kMs}},
       "xy",
       true,
       false},
      {"the pen typed after the attributes",
       {{"\x1b[?62c\x1bP1$r0;38:2::170:85:0m\x1b\\"}},
       "",
       false,
       true},
      {"Alt-Shift-P after its wait", {{"\x1bP"}}, kNul, false, false},
      {"Alt-Shift-P, then a letter", {{"\x1bPx"}}, kNul + "x", false, false},
      {"Alt-], then Enter", {{"\x1b]\r"}}, kNul + "\r", false, false},
      {"Alt-Shift-P, then Alt-x", {{"\x1bP\x1bx"}}, kNul + kNul, false, false},
      {"an answer cut short by Enter", {{"\x1bP1$r0;3\r"}}, "\r", false, false},
      {"an answer cut short, then a key later",
       {{"\x1bP1$r0;38:2::170:85:0m", 0}, {"a", kWait}},
       "a",
       false,
       false},
      {"an answer cut short by a key's sequence", {{"\x1b]702;rxvt\x1b[A"}}, kNul, false, false},
      {"an answer too long to keep",
       {{"\x1bP1$r" + std::string(300, '1') + ";38:2::170:85:0m\x1b\\q"}},
       "q",
       false,
       false},
  };
  for (const AnswerCase& c : cases) {
    const Decoded decoded = DecodeAll(c.input, c.input.back().at_ns + kWait);
    EXPECT_EQ(HexBytes(decoded.keys), HexBytes(c.keys)) << c.name;
    // A new object for each case, set to expect both kinds of colour answer, the pen and the urxvt
    // version.
    TerminalQuestions questions(ColourQuery::kPenReadBackAndRxvtVersion);
    for (const std::string& report : decoded.reports) {
      // The reports go in as they arrived, and the order counts: a pen that comes after the device
      // attributes no longer changes the result.
      questions.Read(report);
    }
    EXPECT_EQ(questions.ShowsTrueColour(), c.true_colour) << c.name;
    EXPECT_EQ(questions.Answered(), c.answered) << c.name;
  }
}

TEST(KeyDecoderTest, ASequenceGivesItsKeyAtOnceAndALoneEscOnlyAfterItsWait) {
  KeyDecoder decoder;
  std::string keys;
  for (const char byte : std::string("\x1b[A")) {
    decoder.Feed(static_cast<std::uint8_t>(byte), 0, keys);
  }
  EXPECT_EQ(HexBytes(keys), "00 ");
  // With no sequence open there is nothing to wait for, so a caller gets no moment to wake at.
  EXPECT_FALSE(decoder.Deadline().has_value());

  keys.clear();
  decoder.Feed(0x1B, 100 * kMs, keys);
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_EQ(*decoder.Deadline(), 100 * kMs + kWait);
  // One nanosecond before the deadline nothing may come; at the deadline itself the Esc is due.
  decoder.Expire(100 * kMs + kWait - 1, keys);
  EXPECT_EQ(keys, "") << "still waiting to see whether a sequence follows";
  decoder.Expire(100 * kMs + kWait, keys);
  EXPECT_EQ(HexBytes(keys), "1B ");
  EXPECT_EQ(decoder.CurrentState(), KeyDecoder::State::kGround);
}

TEST(KeyDecoderTest, TheWaitCountsFromTheLastByteOfTheSequence) {
  KeyDecoder decoder;
  std::string keys;
  // ESC [ 1 ~ is Home and gives a single 0x00, although its last byte comes 120 ms after its
  // first. No gap between two bytes is longer than 40 ms.
  decoder.Feed(0x1B, 0, keys);
  decoder.Feed('[', 40 * kMs, keys);
  decoder.Feed('1', 80 * kMs, keys);  // 80 ms after the Esc, 40 after '['
  decoder.Feed('~', 120 * kMs, keys);
  EXPECT_EQ(HexBytes(keys), "00 ");
}

TEST(KeyDecoderTest, RandomBytesNeverGiveMoreKeysThanBytes) {
  // Whatever arrives, n bytes give at most n keys, and nothing is left
  // pending once the wait has passed.
  std::uint32_t seed = 12345;
  // The seed is fixed and carries on from round to round, so each run of the test feeds the same
  // 200 strings of 64 bytes and a failing round can be repeated.
  for (int round = 0; round < 200; ++round) {
    KeyDecoder decoder;
    std::string keys;
    std::string bytes;
    for (int index = 0; index < 64; ++index) {
      seed = seed * 1103515245 + 12345;
      // Takes the top eight bits of the state, as the low bits of such a generator repeat after
      // short periods. The multiplication wraps modulo 2^32, which is well defined for an unsigned
      // type.
      bytes.push_back(static_cast<char>(seed >> 24));
    }
    for (const char byte : bytes) {
      decoder.Feed(static_cast<std::uint8_t>(byte), 0, keys);
    }
    // The bytes all arrive at 0, so this one call ends whatever sequence or answer the last of
    // them left open.
    decoder.Expire(kWait, keys);
    EXPECT_LE(keys.size(), bytes.size()) << "round " << round;
    EXPECT_EQ(decoder.CurrentState(), KeyDecoder::State::kGround);
    EXPECT_FALSE(decoder.ReadingAnswer());
  }
}

}  // namespace
}  // namespace hairylark
