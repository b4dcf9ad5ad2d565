#include "private/key_decoder.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "hairylark/cp437.h"
#include "hairylark/pc_keyboard.h"

namespace hairylark {

namespace {

using State = KeyDecoder::State;

constexpr std::uint8_t kEscapeByte = 0x1B;
constexpr std::uint8_t kBackspaceKey = 0x08;
constexpr std::uint8_t kNoCharacterKey = 0x00;
// Ctrl-@ (Ctrl-2 on the PC), which a terminal sends as the byte 0x00.
constexpr std::uint8_t kCtrlAtScanCode = 0x03;
// Alt-Backspace, which the terminal sends as Esc and 0x7F.
constexpr std::uint8_t kAltBackspaceScanCode = 0x0E;
// Longer sequences than this are no key the tables know.
constexpr std::size_t kLongestKnownSequence = 12;

// What a byte is to the decoder. Sequences end on a final byte; '[' and 'O'
// open them after an Esc; '$' ends rxvt's shifted keys (ESC [ 2 $); '?'
// after ESC [ opens the terminal's answers.
enum class ByteClass : std::uint8_t {
  kEscape,        // 0x1B
  kControl,       // 0x00-0x1A, 0x1C-0x1F
  kDelete,        // 0x7F
  kIntermediate,  // 0x20-0x2F but '$'
  kDollar,        // '$'
  kParameter,     // 0x30-0x3E
  kQuestion,      // '?'
  kBracket,       // '['
  kLetterO,       // 'O'
  kFinal,         // 0x40-0x7E but '[' and 'O'
  kContinuation,  // 0x80-0xBF
  kLead2,         // 0xC2-0xDF: a UTF-8 character of two bytes
  kLead3,         // 0xE0-0xEF
  kLead4,         // 0xF0-0xF4
  kInvalid,       // 0xC0, 0xC1, 0xF5-0xFF
};
constexpr int kByteClasses = 15;
constexpr int kStates = 11;

struct ByteRange {
  std::uint8_t first;
  std::uint8_t last;
  ByteClass byte_class;
};

constexpr ByteRange kByteRanges[] = {
    {0x00, 0x1A, ByteClass::kControl},      {0x1B, 0x1B, ByteClass::kEscape},
    {0x1C, 0x1F, ByteClass::kControl},      {0x20, 0x23, ByteClass::kIntermediate},
    {0x24, 0x24, ByteClass::kDollar},       {0x25, 0x2F, ByteClass::kIntermediate},
    {0x30, 0x3E, ByteClass::kParameter},    {0x3F, 0x3F, ByteClass::kQuestion},
    {0x40, 0x4E, ByteClass::kFinal},        {0x4F, 0x4F, ByteClass::kLetterO},
    {0x50, 0x5A, ByteClass::kFinal},        {0x5B, 0x5B, ByteClass::kBracket},
    {0x5C, 0x7E, ByteClass::kFinal},        {0x7F, 0x7F, ByteClass::kDelete},
    {0x80, 0xBF, ByteClass::kContinuation}, {0xC0, 0xC1, ByteClass::kInvalid},
    {0xC2, 0xDF, ByteClass::kLead2},        {0xE0, 0xEF, ByteClass::kLead3},
    {0xF0, 0xF4, ByteClass::kLead4},        {0xF5, 0xFF, ByteClass::kInvalid},
};

enum class Action : std::uint8_t {
  kNone,               // the byte belongs to a sequence still going on
  kKey,                // the byte is the key
  kBackspace,          // 0x08 (the terminal's Backspace sends 0x7F)
  kNoCharacter,        // 0x00: a key without a character has been read
  kNoCharacterRetry,   // 0x00 for the broken sequence; the byte starts anew
  kStartCharacter,     // first byte of a UTF-8 character
  kStartAltCharacter,  // first byte of a UTF-8 character after an Esc
  kAddToCharacter,
  kEndCharacter,     // last byte of a UTF-8 character: the key is its CP437 byte
  kAddToReport,      // a byte of the terminal's answer
  kEndReport,        // the answer's final byte: kept, no key
  kDropReport,       // an answer broken off: no key
  kDropReportRetry,  // an answer broken off: no key, and the byte starts anew
};

struct Transition {
  Action action = Action::kNoCharacterRetry;
  State next = State::kGround;
};

struct Rule {
  State state;
  ByteClass byte;
  Action action;
  State next;
};

// What each state does with a byte class it has no rule for.
struct Otherwise {
  State state;
  Action action;
  State next;
};

using A = Action;
using B = ByteClass;
using S = State;

constexpr Otherwise kOtherwise[] = {
    {S::kGround, A::kKey, S::kGround},
    {S::kEscape, A::kNoCharacter, S::kGround},  // Alt with a key
    {S::kEscapeEscape, A::kNoCharacterRetry, S::kGround},
    {S::kCsiEntry, A::kNoCharacterRetry, S::kGround},
    {S::kCsi, A::kNoCharacterRetry, S::kGround},
    {S::kLinuxFunction, A::kNoCharacterRetry, S::kGround},
    {S::kSs3, A::kNoCharacterRetry, S::kGround},
    {S::kUtf8Tail1, A::kNoCharacterRetry, S::kGround},
    {S::kUtf8Tail2, A::kNoCharacterRetry, S::kGround},
    {S::kUtf8Tail3, A::kNoCharacterRetry, S::kGround},
    {S::kReport, A::kDropReportRetry, S::kGround},
};

// clang-format off
constexpr Rule kRules[] = {
    // state              byte                action                   next
    {S::kGround,          B::kEscape,         A::kNone,                S::kEscape},
    {S::kGround,          B::kDelete,         A::kBackspace,           S::kGround},
    {S::kGround,          B::kContinuation,   A::kNoCharacter,         S::kGround},
    {S::kGround,          B::kInvalid,        A::kNoCharacter,         S::kGround},
    {S::kGround,          B::kLead2,          A::kStartCharacter,      S::kUtf8Tail1},
    {S::kGround,          B::kLead3,          A::kStartCharacter,      S::kUtf8Tail2},
    {S::kGround,          B::kLead4,          A::kStartCharacter,      S::kUtf8Tail3},

    {S::kEscape,          B::kEscape,         A::kNone,                S::kEscapeEscape},
    {S::kEscape,          B::kBracket,        A::kNone,                S::kCsiEntry},
    {S::kEscape,          B::kLetterO,        A::kNone,                S::kSs3},
    {S::kEscape,          B::kLead2,          A::kStartAltCharacter,   S::kUtf8Tail1},
    {S::kEscape,          B::kLead3,          A::kStartAltCharacter,   S::kUtf8Tail2},
    {S::kEscape,          B::kLead4,          A::kStartAltCharacter,   S::kUtf8Tail3},

    {S::kEscapeEscape,    B::kBracket,        A::kNone,                S::kCsiEntry},
    {S::kEscapeEscape,    B::kLetterO,        A::kNone,                S::kSs3},
    {S::kEscapeEscape,    B::kEscape,         A::kNoCharacter,         S::kEscape},

    {S::kCsiEntry,        B::kBracket,        A::kNone,                S::kLinuxFunction},
    {S::kCsiEntry,        B::kParameter,      A::kNone,                S::kCsi},
    {S::kCsiEntry,        B::kQuestion,       A::kAddToReport,         S::kReport},
    {S::kCsiEntry,        B::kIntermediate,   A::kNone,                S::kCsi},
    {S::kCsiEntry,        B::kDollar,         A::kNoCharacter,         S::kGround},
    {S::kCsiEntry,        B::kLetterO,        A::kNoCharacter,         S::kGround},
    {S::kCsiEntry,        B::kFinal,          A::kNoCharacter,         S::kGround},
    {S::kCsiEntry,        B::kEscape,         A::kNoCharacter,         S::kEscape},

    {S::kCsi,             B::kParameter,      A::kNone,                S::kCsi},
    {S::kCsi,             B::kQuestion,       A::kNone,                S::kCsi},
    {S::kCsi,             B::kIntermediate,   A::kNone,                S::kCsi},
    {S::kCsi,             B::kDollar,         A::kNoCharacter,         S::kGround},
    {S::kCsi,             B::kBracket,        A::kNoCharacter,         S::kGround},
    {S::kCsi,             B::kLetterO,        A::kNoCharacter,         S::kGround},
    {S::kCsi,             B::kFinal,          A::kNoCharacter,         S::kGround},
    {S::kCsi,             B::kEscape,         A::kNoCharacter,         S::kEscape},

    {S::kLinuxFunction,   B::kBracket,        A::kNoCharacter,         S::kGround},
    {S::kLinuxFunction,   B::kLetterO,        A::kNoCharacter,         S::kGround},
    {S::kLinuxFunction,   B::kFinal,          A::kNoCharacter,         S::kGround},
    {S::kLinuxFunction,   B::kEscape,         A::kNoCharacter,         S::kEscape},

    {S::kSs3,             B::kParameter,      A::kNone,                S::kSs3},
    {S::kSs3,             B::kQuestion,       A::kNone,                S::kSs3},
    {S::kSs3,             B::kIntermediate,   A::kNoCharacter,         S::kGround},
    {S::kSs3,             B::kDollar,         A::kNoCharacter,         S::kGround},
    {S::kSs3,             B::kBracket,        A::kNoCharacter,         S::kGround},
    {S::kSs3,             B::kLetterO,        A::kNoCharacter,         S::kGround},
    {S::kSs3,             B::kFinal,          A::kNoCharacter,         S::kGround},
    {S::kSs3,             B::kEscape,         A::kNoCharacter,         S::kEscape},

    {S::kUtf8Tail1,       B::kContinuation,   A::kEndCharacter,        S::kGround},
    {S::kUtf8Tail1,       B::kEscape,         A::kNoCharacter,         S::kEscape},
    {S::kUtf8Tail2,       B::kContinuation,   A::kAddToCharacter,      S::kUtf8Tail1},
    {S::kUtf8Tail2,       B::kEscape,         A::kNoCharacter,         S::kEscape},
    {S::kUtf8Tail3,       B::kContinuation,   A::kAddToCharacter,      S::kUtf8Tail2},
    {S::kUtf8Tail3,       B::kEscape,         A::kNoCharacter,         S::kEscape},

    {S::kReport,          B::kParameter,      A::kAddToReport,         S::kReport},
    {S::kReport,          B::kQuestion,       A::kAddToReport,         S::kReport},
    {S::kReport,          B::kIntermediate,   A::kAddToReport,         S::kReport},
    {S::kReport,          B::kDollar,         A::kAddToReport,         S::kReport},
    {S::kReport,          B::kFinal,          A::kEndReport,           S::kGround},
    {S::kReport,          B::kBracket,        A::kEndReport,           S::kGround},
    {S::kReport,          B::kLetterO,        A::kEndReport,           S::kGround},
    {S::kReport,          B::kEscape,         A::kDropReport,          S::kEscape},
};
// clang-format on

// The key a sequence gives when it waits too long: a lone Esc is the Esc
// key, anything else cut short one key without a character.
constexpr std::array<std::optional<std::uint8_t>, kStates> kOnTimeout = {
    std::nullopt,     // kGround
    kEscapeByte,      // kEscape
    kNoCharacterKey,  // kEscapeEscape: Alt with Esc
    kNoCharacterKey,  // kCsiEntry: Alt with '['
    kNoCharacterKey,  // kCsi
    kNoCharacterKey,  // kLinuxFunction
    kNoCharacterKey,  // kSs3: Alt with 'O'
    kNoCharacterKey,  // kUtf8Tail1
    kNoCharacterKey,  // kUtf8Tail2
    kNoCharacterKey,  // kUtf8Tail3
    std::nullopt,     // kReport: an answer cut short is no key
};

using TransitionTable = std::array<std::array<Transition, kByteClasses>, kStates>;

constexpr TransitionTable BuildTable() {
  TransitionTable table{};
  for (const Otherwise& otherwise : kOtherwise) {
    for (Transition& transition : table[static_cast<int>(otherwise.state)]) {
      transition = Transition{otherwise.action, otherwise.next};
    }
  }
  for (const Rule& rule : kRules) {
    table[static_cast<int>(rule.state)][static_cast<int>(rule.byte)] =
        Transition{rule.action, rule.next};
  }
  return table;
}

constexpr TransitionTable kTable = BuildTable();

constexpr std::array<ByteClass, 256> BuildClasses() {
  std::array<ByteClass, 256> classes{};
  for (const ByteRange& range : kByteRanges) {
    for (int byte = range.first; byte <= range.last; ++byte) {
      classes[byte] = range.byte_class;
    }
  }
  return classes;
}

constexpr std::array<ByteClass, 256> kClasses = BuildClasses();

// The payload bits of a UTF-8 lead byte, and the character's length.
struct Lead {
  char32_t bits;
  int length;
};

constexpr Lead ReadLead(std::uint8_t byte) {
  if (byte < 0xE0) {
    return Lead{static_cast<char32_t>(byte & 0x1F), 2};
  }
  if (byte < 0xF0) {
    return Lead{static_cast<char32_t>(byte & 0x0F), 3};
  }
  return Lead{static_cast<char32_t>(byte & 0x07), 4};
}

// The smallest character each length may carry; anything less is an
// overlong form.
constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};

bool IsWellFormed(char32_t character, int length) {
  const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
  return character >= kSmallestOfLength[length] && character <= 0x10FFFF && !surrogate;
}

// The PC's keys by the sequences terminals send for them, after the Esc,
// each with the key's plain scan code; modifiers give the other codes
// (hairylark/pc_keyboard.h).
template <typename Sent>
struct SequenceKey {
  Sent sent;  // what tells the key in its sequence
  std::uint8_t scan_code;
};

// The key's plain scan code in the table; 0x00 where the table lacks it.
template <typename Sent, std::size_t kCount>
std::uint8_t ScanCodeIn(const SequenceKey<Sent> (&table)[kCount], Sent sent) {
  for (const SequenceKey<Sent>& entry : table) {
    if (entry.sent == sent) {
      return entry.scan_code;
    }
  }
  return 0x00;
}

// CSI or SS3, then a letter: xterm's form, which most terminals now send,
// with its modifiers as CSI 1 ; m letter (or SS3 m letter in old xterms).
using LetterKey = SequenceKey<char>;

// clang-format off
constexpr LetterKey kLetterKeys[] = {
    {'A', 0x48},  // Up
    {'B', 0x50},  // Down
    {'C', 0x4D},  // Right
    {'D', 0x4B},  // Left
    {'H', 0x47},  // Home
    {'F', 0x4F},  // End
    {'P', 0x3B},  // F1
    {'Q', 0x3C},  // F2
    {'R', 0x3D},  // F3
    {'S', 0x3E},  // F4
    {'Z', 0x0F},  // Shift-Tab (CSI Z, back tab)
};
// clang-format on

// rxvt's Shift (CSI) and Ctrl (SS3) forms of the cursor keys.
constexpr LetterKey kRxvtCursorKeys[] = {
    {'a', 0x48},  // Up
    {'b', 0x50},  // Down
    {'c', 0x4D},  // Right
    {'d', 0x4B},  // Left
};

// CSI n ~, the vt220's numbered keys, also in rxvt and the Linux console,
// with xterm's modifiers as CSI n ; m ~ and rxvt's as the final byte: $
// Shift, ^ Ctrl, @ Ctrl and Shift.
using NumberedKey = SequenceKey<int>;

// clang-format off
constexpr NumberedKey kNumberedKeys[] = {
    {1,  0x47},  // Home (Find on the vt220)
    {2,  0x52},  // Ins
    {3,  0x53},  // Del
    {4,  0x4F},  // End (Select on the vt220)
    {5,  0x49},  // PgUp
    {6,  0x51},  // PgDn
    {7,  0x47},  // Home (rxvt)
    {8,  0x4F},  // End (rxvt)
    {11, 0x3B},  // F1
    {12, 0x3C},  // F2
    {13, 0x3D},  // F3
    {14, 0x3E},  // F4
    {15, 0x3F},  // F5
    {17, 0x40},  // F6
    {18, 0x41},  // F7
    {19, 0x42},  // F8
    {20, 0x43},  // F9
    {21, 0x44},  // F10
    {23, 0x85},  // F11
    {24, 0x86},  // F12
};
// clang-format on

// The Linux console's F1-F5: CSI [ A to CSI [ E.
constexpr char kLinuxFunctionFirst = 'A';
constexpr char kLinuxFunctionLast = 'E';
constexpr std::uint8_t kF1ScanCode = 0x3B;

// xterm's modifier parameter: 1 + the sum of Shift 1, Alt 2, Ctrl 4 (and
// Meta 8, taken for Alt).
KeyModifier XtermModifier(int parameter) {
  const int bits = parameter - 1;
  if (bits <= 0) {
    return KeyModifier::kNone;
  }
  if ((bits & (2 | 8)) != 0) {
    return KeyModifier::kAlt;
  }
  if ((bits & 4) != 0) {
    return KeyModifier::kCtrl;
  }
  return (bits & 1) != 0 ? KeyModifier::kShift : KeyModifier::kNone;
}

// The numbers of a sequence's parameters, "1;5" as {1, 5}; nothing when
// anything but digits and semicolons stands there.
std::optional<std::array<int, 2>> Parameters(std::string_view text) {
  std::array<int, 2> numbers{0, 0};
  std::size_t index = 0;
  for (const char c : text) {
    if (c == ';') {
      if (++index == numbers.size()) {
        return std::nullopt;
      }
    } else if (c >= '0' && c <= '9') {
      numbers[index] = std::min(numbers[index] * 10 + (c - '0'), 1000);
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

// The scan code of a whole sequence: what followed the Esc, up to and with
// its final byte (ESC ESC [ A, Alt with Up, as "\x1b[A").
std::uint8_t ScanCodeOfSequence(std::string_view sequence) {
  bool alt = false;
  if (!sequence.empty() && sequence.front() == static_cast<char>(kEscapeByte)) {
    alt = true;
    sequence.remove_prefix(1);
  }
  if (sequence.size() < 2) {
    return 0x00;
  }
  const char introducer = sequence.front();
  const char final_byte = sequence.back();
  const std::string_view middle = sequence.substr(1, sequence.size() - 2);
  std::uint8_t plain = 0x00;
  KeyModifier modifier = KeyModifier::kNone;
  if (introducer == '[' && middle == "[") {
    if (final_byte >= kLinuxFunctionFirst && final_byte <= kLinuxFunctionLast) {
      plain = static_cast<std::uint8_t>(kF1ScanCode + (final_byte - kLinuxFunctionFirst));
    }
  } else if (const std::optional<std::array<int, 2>> numbers = Parameters(middle)) {
    const bool has_parameters = !middle.empty();
    if (introducer == '[' && has_parameters &&
        (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@')) {
      plain = ScanCodeIn(kNumberedKeys, (*numbers)[0]);
      modifier = final_byte == '$'   ? KeyModifier::kShift
                 : final_byte == '~' ? XtermModifier((*numbers)[1])
                                     : KeyModifier::kCtrl;
    } else if (introducer == 'O' || (*numbers)[0] <= 1) {
      // CSI 1 ; m letter, or SS3 m letter
      plain = ScanCodeIn(kLetterKeys, final_byte);
      modifier = XtermModifier(introducer == '[' ? (*numbers)[1] : (*numbers)[0]);
      if (plain == 0x00 && !has_parameters) {
        plain = ScanCodeIn(kRxvtCursorKeys, final_byte);
        modifier = introducer == '[' ? KeyModifier::kShift : KeyModifier::kCtrl;
      }
    }
  }
  if (plain == 0x00) {
    return 0x00;
  }
  if (alt) {
    modifier = KeyModifier::kAlt;
  }
  return ModifiedScanCode(plain, modifier);
}

}  // namespace

void KeyDecoder::Feed(std::uint8_t byte, std::int64_t now_ns, std::vector<PcKey>& keys) {
  Expire(now_ns, keys);
  Dispatch(byte, keys);
  last_byte_ns_ = now_ns;
}

void KeyDecoder::Feed(std::uint8_t byte, std::int64_t now_ns, std::string& keys) {
  std::vector<PcKey> decoded;
  Feed(byte, now_ns, decoded);
  for (const PcKey& key : decoded) {
    keys.push_back(static_cast<char>(key.code));
  }
}

void KeyDecoder::Expire(std::int64_t now_ns, std::string& keys) {
  std::vector<PcKey> decoded;
  Expire(now_ns, decoded);
  for (const PcKey& key : decoded) {
    keys.push_back(static_cast<char>(key.code));
  }
}

void KeyDecoder::Dispatch(std::uint8_t byte, std::vector<PcKey>& keys) {
  if (strings_.Reading()) {
    FeedString(byte, keys);
  } else if (state_ == State::kEscape && ControlStringReader::Introduces(byte)) {
    strings_.Open(byte);
    state_ = State::kGround;
  } else {
    Step(byte, keys);
  }
}

void KeyDecoder::FeedString(std::uint8_t byte, std::vector<PcKey>& keys) {
  const std::uint8_t introducer = strings_.Introducer();
  switch (strings_.Feed(byte)) {
    case ControlStringReader::Step::kTaken:
      break;
    case ControlStringReader::Step::kEnded:
      if (std::string answer = strings_.Take(); !answer.empty()) {
        reports_.push_back(std::move(answer));
      }
      break;
    case ControlStringReader::Step::kNotAnAnswer:
      // The Esc and the introducer were a key, whatever the key table
      // makes of them; the byte comes after it.
      EnterEscape();
      Step(introducer, keys);
      Dispatch(byte, keys);
      break;
    case ControlStringReader::Step::kBroken:
      Step(byte, keys);
      break;
    case ControlStringReader::Step::kBrokenByEscape:
      EnterEscape();
      Dispatch(byte, keys);
      break;
  }
}

void KeyDecoder::EnterEscape() {
  state_ = State::kEscape;
  sequence_.clear();
}

std::uint8_t KeyDecoder::ScanCodeOfEnd(State from, std::uint8_t byte) const {
  if (sequence_.size() >= kLongestKnownSequence) {
    return 0x00;
  }
  switch (from) {
    case State::kEscape:  // Alt with a key
      return byte == 0x7F ? kAltBackspaceScanCode : AltScanCode(byte);
    case State::kCsiEntry:
    case State::kCsi:
    case State::kLinuxFunction:
    case State::kSs3:
      return ScanCodeOfSequence(sequence_ + static_cast<char>(byte));
    default:
      return 0x00;
  }
}

void KeyDecoder::Step(std::uint8_t byte, std::vector<PcKey>& keys) {
  const State from = state_;
  const Transition transition = kTable[static_cast<int>(state_)][static_cast<int>(kClasses[byte])];
  state_ = transition.next;
  switch (transition.action) {
    case Action::kNone:
      if (state_ != State::kEscape && sequence_.size() < kLongestKnownSequence) {
        sequence_.push_back(static_cast<char>(byte));
      }
      break;
    case Action::kKey:
      keys.push_back(PcKey{byte, byte == kNoCharacterKey ? kCtrlAtScanCode : std::uint8_t{0}});
      break;
    case Action::kBackspace:
      keys.push_back(PcKey{kBackspaceKey, 0});
      break;
    case Action::kNoCharacter:
      keys.push_back(PcKey{kNoCharacterKey, ScanCodeOfEnd(from, byte)});
      break;
    case Action::kNoCharacterRetry:
      keys.push_back(PcKey{kNoCharacterKey, 0});
      alt_ = false;
      Step(byte, keys);  // from kGround, which never retries
      break;
    case Action::kStartCharacter:
    case Action::kStartAltCharacter: {
      const Lead lead = ReadLead(byte);
      character_ = lead.bits;
      character_length_ = lead.length;
      alt_ = transition.action == Action::kStartAltCharacter;
      break;
    }
    case Action::kAddToCharacter:
      character_ = (character_ << 6) | (byte & 0x3F);
      break;
    case Action::kEndCharacter:
      character_ = (character_ << 6) | (byte & 0x3F);
      FinishCharacter(keys);
      break;
    case Action::kAddToReport:
      report_.push_back(static_cast<char>(byte));
      break;
    case Action::kEndReport:
      report_.push_back(static_cast<char>(byte));
      reports_.push_back(std::move(report_));
      report_.clear();
      break;
    case Action::kDropReport:
      report_.clear();
      break;
    case Action::kDropReportRetry:
      report_.clear();
      Step(byte, keys);  // from kGround, which never retries
      break;
  }
  if (state_ == State::kEscape) {
    sequence_.clear();  // an Esc begins the next sequence
  }
}

std::vector<std::string> KeyDecoder::TakeReports() {
  std::vector<std::string> taken = std::move(reports_);
  reports_.clear();
  return taken;
}

void KeyDecoder::FinishCharacter(std::vector<PcKey>& keys) {
  std::uint8_t key = kNoCharacterKey;  // Alt with a character, or a character CP437 lacks
  if (!alt_ && IsWellFormed(character_, character_length_)) {
    key = Cp437FromUnicode(character_).value_or(kNoCharacterKey);
  }
  keys.push_back(PcKey{key, 0});
  alt_ = false;
}

void KeyDecoder::Expire(std::int64_t now_ns, std::vector<PcKey>& keys) {
  const std::optional<std::int64_t> deadline = Deadline();
  if (!deadline || now_ns < *deadline) {
    return;
  }
  if (strings_.Reading()) {
    // An introducer alone was a key; a string cut short is none.
    const bool was_key = strings_.Undecided();
    const std::uint8_t introducer = strings_.Introducer();
    strings_.Reset();
    if (was_key) {
      EnterEscape();
      Step(introducer, keys);
    }
    return;
  }
  if (const std::optional<std::uint8_t> key = kOnTimeout[static_cast<int>(state_)]) {
    keys.push_back(PcKey{*key, 0});
  }
  state_ = State::kGround;
  alt_ = false;
  report_.clear();
}

std::optional<std::int64_t> KeyDecoder::Deadline() const {
  if (state_ == State::kGround && !strings_.Reading()) {
    return std::nullopt;
  }
  return last_byte_ns_ + kSequenceWaitNs;
}

}  // namespace hairylark
