#pragma once
// The page a program runs in: its canvas is the PC's screen, its keyboard
// the PC's keyboard. The page's script (web/page/) owns the canvas, the
// keyboard events and the line under the canvas; this side renders the
// picture and copies to the canvas only what changed.

#include <cstdint>
#include <optional>
#include <string>

#include "hairylark/console.h"
#include "hairylark/devices.h"
#include "hairylark/font.h"
#include "hairylark/output_pace.h"
#include "hairylark/page_picture.h"
#include "hairylark/settings.h"
#include "hairylark/web_clock.h"

namespace hairylark {

class WebPage : public Display, public KeySource {
 public:
  WebPage(const Font& font, const Settings& settings, WebClock& clock, Interrupts& interrupts);

  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  // Draws what changed, then takes the time the PC took to show it.
  void Show(const Screen& screen, const ScreenChanges& changes) override;
  // Blinks; takes the break key.
  void Idle(const Screen& screen) override;
  // The next blink turn: the page's clock wakes for the break key itself.
  std::int64_t NextIdleNs(std::int64_t now_ns) override;
  void AwaitKey(const Screen& screen) override;
  // Tells the page how the program ended.
  void Ended(EndReason reason);
  // Blinks on (cells and cursor) until the page lets the program go.
  void HoldFinalPage(const Screen& screen) override;

  // Yields to the browser until a key comes, blinking meanwhile at the
  // PC's rate; past the console's slice, as the page is its own display.
  // A poll (max_wait_ns 0) yields only when the program has not yielded
  // for a while, so that a program that does nothing but poll leaves the
  // page its turns.
  KeyPoll WaitForKey(std::int64_t max_wait_ns) override;
  void DiscardTypeAhead() override;

 private:
  void TakeBreak();
  void Take(const Screen& screen);
  // Brings the canvas up to the page in the phase of the moment.
  void Draw();
  BlinkPhase PhaseNow();
  // When the next blink turn changes what the page shows; nullopt when
  // nothing on it blinks.
  std::optional<std::int64_t> NextBlinkTurnNs();
  // Yields until a key, the release or the given moment (nullopt: no limit).
  void YieldUntil(std::optional<std::int64_t> monotonic_ns);

  WebClock& clock_;
  Interrupts& interrupts_;
  const bool blinks_;
  PageRenderer renderer_;
  OutputPace pace_;
  PageContent page_{};
  bool page_has_blinking_cells_ = false;
};

// Tells the page that the program could not run, and why.
void ReportFailureToPage(const std::string& what);

}  // namespace hairylark
