#include "hairylark/web_page.h"

#include <algorithm>
#include <array>
#include <limits>

#include "hairylark/cp437.h"
#include "hairylark/pc_keyboard.h"
#include "private/page_bridge.h"

namespace hairylark {

namespace {

static_assert(sizeof(ScreenCell) == 2 && sizeof(PageContent::cells) == kScreenBytes,
              "the page reads the cells as the PC's 4000 bytes");

// A program that only polls for keys would hold the browser's one thread
// for ever: a poll this long after the program last yielded yields once.
constexpr std::int64_t kPollingYieldNs = 10 * kNanosPerMilli;

// What the PC's keyboard gave for a key of the page's keyboard
// (page::TakeKey): a character typed as the control character it is or the
// CP437 byte that shows it, 0x00 where CP437 has none; a key without a
// character as 0x00 and the PC's scan code of it with its modifier.
PcKey PcKeyOf(int typed) {
  if (typed >= page::kAltWithCharacter) {
    return PcKey{0x00, AltScanCode(static_cast<char32_t>(typed - page::kAltWithCharacter))};
  }
  if (typed >= page::kWithoutCharacter) {
    const int modifier = (typed - page::kWithoutCharacter) / 256;
    const auto plain = static_cast<std::uint8_t>(typed % 256);
    return PcKey{0x00, ModifiedScanCode(plain, static_cast<KeyModifier>(modifier))};
  }
  if (typed < 0x20) {
    return PcKey{static_cast<std::uint8_t>(typed), 0};
  }
  return PcKey{Cp437FromUnicode(static_cast<char32_t>(typed)).value_or(0x00), 0};
}

const char* EndKind(EndReason reason) {
  switch (reason) {
    case EndReason::kBreak:
      return "break";
    case EndReason::kFatalError:
      return "fatal";
    case EndReason::kNormal:
    case EndReason::kEndOfInput:
    case EndReason::kSignal:
      break;
  }
  return "normal";
}

// The next multiple of the period after the moment.
std::int64_t NextTurn(std::int64_t now_ns, std::int64_t period_ns) {
  return (now_ns / period_ns + 1) * period_ns;
}

}  // namespace

WebPage::WebPage(const Font& font, const Settings& settings, WebClock& clock,
                 Interrupts& interrupts)
    : clock_(clock),
      interrupts_(interrupts),
      blinks_(settings.blink != BlinkMode::kOff),
      renderer_(font),
      pace_(clock, settings.pace, kPcFrameNs) {
  const Picture& picture = renderer_.picture();
  std::array<char32_t, 256> glyphs{};
  for (std::size_t code = 0; code < glyphs.size(); ++code) {
    glyphs[code] = Cp437Glyph(static_cast<std::uint8_t>(code));
  }
  page::Attach(picture.rgba.data(), picture.width_px, picture.height_px, glyphs.data());
}

void WebPage::Show(const Screen& screen, const ScreenChanges& changes) {
  TakeBreak();
  Take(screen);
  Draw();
  pace_.Pay(changes);
}

void WebPage::Idle(const Screen& /*screen*/) {
  TakeBreak();
  Draw();
}

std::int64_t WebPage::NextIdleNs(std::int64_t /*now_ns*/) {
  return NextBlinkTurnNs().value_or(std::numeric_limits<std::int64_t>::max());
}

void WebPage::AwaitKey(const Screen& /*screen*/) { page::AwaitsKey(); }

void WebPage::Ended(EndReason reason) { page::Ended(EndKind(reason)); }

void WebPage::HoldFinalPage(const Screen& screen) {
  Take(screen);
  Draw();
  while (!page::Released()) {
    YieldUntil(NextBlinkTurnNs());
    Draw();
  }
}

// The page is its own display and there is nothing else to look at while
// it waits, so it waits past the console's slice (KeySource::WaitForKey):
// it wakes for keys and blink turns only. A poll (no wait) looks at the
// keys typed so far.
KeyPoll WebPage::WaitForKey(std::int64_t max_wait_ns) {
  for (bool yielded = false;; yielded = true) {
    TakeBreak();
    const int typed = page::TakeKey();
    if (typed >= 0) {
      const PcKey key = PcKeyOf(typed);
      return KeyPoll{KeyPoll::Kind::kKey, key.code, key.scan_code};
    }
    if (interrupts_.TerminationSignal() != 0 || (max_wait_ns == 0 && yielded)) {
      return KeyPoll{KeyPoll::Kind::kNone, 0};
    }
    if (max_wait_ns == 0) {
      if (clock_.MonotonicNs() - clock_.LastYieldNs() < kPollingYieldNs) {
        return KeyPoll{KeyPoll::Kind::kNone, 0};
      }
      clock_.Yield(0);
    } else {
      YieldUntil(NextBlinkTurnNs());
    }
    Draw();
  }
}

void WebPage::DiscardTypeAhead() { page::DiscardKeys(); }

void WebPage::TakeBreak() {
  if (page::TakeBreak()) {
    interrupts_.RequestBreak();
  }
}

void WebPage::Take(const Screen& screen) {
  page_ = PageContent::Of(screen);
  page_has_blinking_cells_ =
      std::any_of(page_.cells.begin(), page_.cells.end(),
                  [](const ScreenCell& cell) { return (cell.attribute & 0x80) != 0; });
  page::ShowScreen(reinterpret_cast<const std::uint8_t*>(page_.cells.data()), page_.cursor.row,
                   page_.cursor.column, page_.cursor.visible);
}

void WebPage::Draw() {
  renderer_.Draw(page_, PhaseNow());
  for (const PixelRect& rect : renderer_.Damage()) {
    page::Draw(rect.x, rect.y, rect.width, rect.height);
  }
}

BlinkPhase WebPage::PhaseNow() {
  return blinks_ ? BlinkPhaseAt(clock_.MonotonicNs()) : BlinkPhase{};
}

std::optional<std::int64_t> WebPage::NextBlinkTurnNs() {
  if (!blinks_) {
    return std::nullopt;
  }
  const std::int64_t now_ns = clock_.MonotonicNs();
  std::optional<std::int64_t> turn_ns;
  if (page_has_blinking_cells_) {
    turn_ns = NextTurn(now_ns, kBlinkPhaseNs);
  }
  if (page_.cursor.visible) {
    const std::int64_t cursor_turn_ns = NextTurn(now_ns, kCursorBlinkPhaseNs);
    turn_ns = turn_ns ? std::min(*turn_ns, cursor_turn_ns) : cursor_turn_ns;
  }
  return turn_ns;
}

void WebPage::YieldUntil(std::optional<std::int64_t> monotonic_ns) {
  double milliseconds = -1;
  if (monotonic_ns) {
    milliseconds = static_cast<double>(std::max<std::int64_t>(*monotonic_ns - clock_.MonotonicNs(), 0)) /
                   kNanosPerMilli;
  }
  clock_.Yield(milliseconds);
}

void ReportFailureToPage(const std::string& what) { page::Failed(what.c_str()); }

}  // namespace hairylark
