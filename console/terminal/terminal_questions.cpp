#include "private/terminal_questions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

namespace hairylark {

namespace {

constexpr std::string_view kAskSynchronizedOutput = "\x1b[?2026$p";
// The PC's brown as a 24-bit pen, read back, and the pen reset.
constexpr std::string_view kAskPen = "\x1b[38;2;170;85;0m\x1bP$qm\x1b\\\x1b[m";
// rxvt-unicode's version; BEL ends its answer as it ends the question.
constexpr std::string_view kAskRxvtVersion = "\x1b]702;?\x07";
constexpr std::string_view kAskAttributes = "\x1b[c";

// The pen as terminals write it back: one parameter with colons, with or
// without the colour space's empty place, or five.
constexpr std::array<std::string_view, 2> kPenAsOne = {"38:2::170:85:0", "38:2:170:85:0"};
constexpr std::array<std::string_view, 5> kPenAsFive = {"38", "2", "170", "85", "0"};

// The first rxvt-unicode with 24-bit colour, as its version answer would
// give it: 9, then the minor version's first two digits.
constexpr int kRxvtMajor = 9;
constexpr int kRxvtMinor = 25;

std::optional<int> Number(std::string_view text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return number;
}

std::vector<std::string_view> Fields(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    fields.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) {
      return fields;
    }
    start = end + 1;
  }
}

// The setting of a DEC private mode from a DECRPM answer, ? mode ; value $ y.
std::optional<int> ModeSetting(std::string_view answer, std::string_view mode) {
  constexpr std::string_view kEnd = "$y";
  const std::size_t value_at = 1 + mode.size() + 1;
  if (answer.size() != value_at + 1 + kEnd.size() || answer.front() != '?' ||
      answer.substr(1, mode.size()) != mode || answer[value_at - 1] != ';' ||
      answer.substr(value_at + 1) != kEnd) {
    return std::nullopt;
  }
  const char value = answer[value_at];
  return value >= '0' && value <= '9' ? std::optional<int>(value - '0') : std::nullopt;
}

// A DECRQSS answer, P digit $ r parameters m, whose parameters hold the
// 24-bit pen as it was set.
bool ReadsThePenBack(std::string_view answer) {
  constexpr std::string_view kValid = "$r";
  if (answer.size() < 1 + 1 + kValid.size() + 1 || answer.front() != 'P' || answer[1] < '0' ||
      answer[1] > '9' || answer.substr(2, kValid.size()) != kValid || answer.back() != 'm') {
    return false;
  }
  const std::vector<std::string_view> parameters =
      Fields(answer.substr(2 + kValid.size(), answer.size() - 5), ';');
  for (std::size_t at = 0; at < parameters.size(); ++at) {
    if (std::find(kPenAsOne.begin(), kPenAsOne.end(), parameters[at]) != kPenAsOne.end() ||
        (parameters.size() - at >= kPenAsFive.size() &&
         std::equal(kPenAsFive.begin(), kPenAsFive.end(), parameters.begin() + at))) {
      return true;
    }
  }
  return false;
}

// rxvt-unicode's version answer, ]702;rxvt-unicode;NAME;MAJOR;MINOR, of a
// version that draws 24-bit colour.
bool IsRxvtWith24BitColour(std::string_view answer) {
  const std::vector<std::string_view> fields = Fields(answer, ';');
  if (fields.size() != 5 || fields[0] != "]702" || fields[1] != "rxvt-unicode" ||
      fields[4].size() > 2) {
    return false;
  }
  const std::optional<int> major = Number(fields[3]);
  std::optional<int> minor = Number(fields[4]);
  if (minor && fields[4].size() == 1) {
    *minor *= 10;  // the first of two digits
  }
  return major && minor && (*major > kRxvtMajor || (*major == kRxvtMajor && *minor >= kRxvtMinor));
}

}  // namespace

TerminalQuestions::TerminalQuestions(ColourQuery colour) {
  bytes_ = kAskSynchronizedOutput;
  if (colour != ColourQuery::kNone) {
    bytes_ += kAskPen;
  }
  if (colour == ColourQuery::kPenReadBackAndRxvtVersion) {
    bytes_ += kAskRxvtVersion;
  }
  bytes_ += kAskAttributes;
}

void TerminalQuestions::Read(std::string_view answer) {
  if (answer.empty()) {
    return;
  }
  if (const std::optional<int> setting = ModeSetting(answer, "2026")) {
    // 1 set, 2 reset: the terminal has the mode; 0 unknown, 3 and 4 fixed.
    synchronizes_output_ = *setting == 1 || *setting == 2;
  } else if (answer.front() == '?' && answer.back() == 'c') {
    answered_ = true;
  } else if (!answered_ && (ReadsThePenBack(answer) || IsRxvtWith24BitColour(answer))) {
    true_colour_ = true;
  }
}

}  // namespace hairylark
