#pragma once
// The window back end (SDL2): the page drawn with the PC's font and
// palette, blinking cells and cursor at the PC's rate, the border colour
// around the page, whole-number scaling, the PC's output speed; and the
// window's keyboard as the PC's keys, with Ctrl+Break and Ctrl-C as the
// break key. Closing the window ends the program as a hang-up does.
//
// Time comes from the injected clock only (blink, pacing, frame rate,
// waits), so tests drive it in simulated time under SDL's dummy video
// driver.

#include <memory>
#include <string>

#include "hairylark/devices.h"
#include "hairylark/font.h"
#include "hairylark/page_picture.h"
#include "hairylark/page_scale.h"
#include "hairylark/settings.h"

namespace hairylark {

struct WindowOptions {
  std::string title = "HairyLark";
  BlinkMode blink = BlinkMode::kEmulate;  // kOff: blinking cells stay in their "on" phase
  PaceMode pace = PaceMode::kPc;
  ScaleMode scale = ScaleMode::kSharp;  // kWhole: whole numbers only, however much room is left
};

class WindowDisplay : public Display {
 public:
  // Opens the window; nullptr, with the reason in `problem`, when SDL
  // cannot.
  static std::unique_ptr<WindowDisplay> Open(const Font& font, const WindowOptions& options,
                                             Clock& clock, Interrupts& interrupts,
                                             std::string& problem);
  ~WindowDisplay() override;
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  void Show(const Screen& screen, const ScreenChanges& changes) override;
  void Idle(const Screen& screen) override;
  // Until a key, the window's close button, a break or a termination
  // request; skipped where no one can see the window (SDL's dummy and
  // offscreen video drivers).
  void HoldFinalPage(const Screen& screen) override;

  // The window's keyboard. It shares the window, which stays open until
  // both it and this display are gone.
  std::unique_ptr<KeySource> Keys();

  // What the window shows now, read back from the renderer.
  Picture Screenshot();
  // Resizes the window as a user would; the page is fitted anew.
  void Resize(int width_px, int height_px);
  // How the page fills the window now.
  PageFit Scale() const;

  class Window;

 private:
  explicit WindowDisplay(std::shared_ptr<Window> window);
  std::shared_ptr<Window> window_;
};

}  // namespace hairylark
