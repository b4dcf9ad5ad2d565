#include "private/window_display.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string_view>

#include "hairylark/cp437.h"
#include "hairylark/output_pace.h"
#include "hairylark/pc_keyboard.h"
#include "hairylark/window.h"
#include "private/sdl_module.h"

namespace hairylark {

namespace {

// How often a wait looks at the window's events.
constexpr std::int64_t kEventSliceNs = 10 * kNanosPerMilli;
// Room left on the desktop for the window's frame and title bar.
constexpr int kDesktopSlackPx = 64;
// Taken when SDL cannot tell the desktop's usable area. The slack still comes off, so 960 by 704
// is what the window's shape is fitted to.
constexpr int kFallbackWindowWidth = 1024;
constexpr int kFallbackWindowHeight = 768;
// Closing the window is to the program what closing its terminal is.
constexpr int kWindowClosedSignal = SIGHUP;

// What a key press gives the program.
enum class KeyAction {
  kByte,     // the byte given
  kBreak,    // the break request instead of a key
  kText,     // the character comes as text input (layout, dead keys)
  kNothing,  // a modifier or lock key alone; Pause alone, as on the PC
};

struct KeyOutcome {
  KeyAction action = KeyAction::kNothing;
  std::uint8_t byte = 0;
  std::uint8_t scan_code = 0;  // for the byte 0x00
};

struct KeyByte {
  SDL_Keycode key;
  std::uint8_t byte;
};

// Keys with a control code of their own.
constexpr KeyByte kPlainKeys[] = {
    {SDLK_RETURN, 0x0D},     // Enter
    {SDLK_KP_ENTER, 0x0D},   // Enter on the keypad
    {SDLK_TAB, 0x09},        // Tab
    {SDLK_BACKSPACE, 0x08},  // Backspace
    {SDLK_ESCAPE, 0x1B},     // Esc
};

// With Ctrl held, besides the letters (Ctrl-A 0x01 to Ctrl-Z 0x1A).
constexpr KeyByte kControlKeys[] = {
    {SDLK_LEFTBRACKET, 0x1B},   // Ctrl-[
    {SDLK_BACKSLASH, 0x1C},     // Ctrl-\ (backslash)
    {SDLK_RIGHTBRACKET, 0x1D},  // Ctrl-]
    {SDLK_6, 0x1E},             // Ctrl-^ (on the 6 key)
    {SDLK_CARET, 0x1E},         // Ctrl-^ (a caret key of its own)
    {SDLK_MINUS, 0x1F},         // Ctrl-_ (on the minus key)
    {SDLK_UNDERSCORE, 0x1F},    // Ctrl-_ (an underscore key of its own)
    {SDLK_RETURN, 0x0A},        // Ctrl+Enter
    {SDLK_KP_ENTER, 0x0A},      // Ctrl+Enter on the keypad
    {SDLK_BACKSPACE, 0x7F},     // Ctrl+Backspace
};

struct KeyScanCode {
  SDL_Scancode key;
  std::uint8_t scan_code;
};

// The keys without a character, with the PC's scan code of each; held with
// Shift, Ctrl or Alt they give the PC's codes of those combinations. The
// keypad's keys are these keys while Num Lock is off.
// clang-format off
constexpr KeyScanCode kNoCharacterKeys[] = {
    {SDL_SCANCODE_F1,       0x3B}, {SDL_SCANCODE_F2,       0x3C},
    {SDL_SCANCODE_F3,       0x3D}, {SDL_SCANCODE_F4,       0x3E},
    {SDL_SCANCODE_F5,       0x3F}, {SDL_SCANCODE_F6,       0x40},
    {SDL_SCANCODE_F7,       0x41}, {SDL_SCANCODE_F8,       0x42},
    {SDL_SCANCODE_F9,       0x43}, {SDL_SCANCODE_F10,      0x44},
    {SDL_SCANCODE_F11,      0x85}, {SDL_SCANCODE_F12,      0x86},
    {SDL_SCANCODE_HOME,     0x47}, {SDL_SCANCODE_KP_7,     0x47},
    {SDL_SCANCODE_UP,       0x48}, {SDL_SCANCODE_KP_8,     0x48},
    {SDL_SCANCODE_PAGEUP,   0x49}, {SDL_SCANCODE_KP_9,     0x49},
    {SDL_SCANCODE_LEFT,     0x4B}, {SDL_SCANCODE_KP_4,     0x4B},
    {SDL_SCANCODE_RIGHT,    0x4D}, {SDL_SCANCODE_KP_6,     0x4D},
    {SDL_SCANCODE_END,      0x4F}, {SDL_SCANCODE_KP_1,     0x4F},
    {SDL_SCANCODE_DOWN,     0x50}, {SDL_SCANCODE_KP_2,     0x50},
    {SDL_SCANCODE_PAGEDOWN, 0x51}, {SDL_SCANCODE_KP_3,     0x51},
    {SDL_SCANCODE_INSERT,   0x52}, {SDL_SCANCODE_KP_0,     0x52},
    {SDL_SCANCODE_DELETE,   0x53}, {SDL_SCANCODE_KP_PERIOD, 0x53},
};
// clang-format on
// Shift-Tab, the PC's back tab.
constexpr std::uint8_t kShiftTabScanCode = 0x0F;

// With Ctrl held these raise the break request: Ctrl+Break (the Pause key),
// Ctrl+Scroll Lock (Break on the PC's first keyboards) and Ctrl-C.
constexpr SDL_Scancode kBreakScancodes[] = {SDL_SCANCODE_PAUSE, SDL_SCANCODE_SCROLLLOCK};

// Returns no value, rather than 0, for a key outside the table, so the caller can go on to its
// next rule.
std::optional<std::uint8_t> Find(std::span<const KeyByte> table, SDL_Keycode key) {
  for (const KeyByte& entry : table) {
    if (entry.key == key) {
      return entry.byte;
    }
  }
  return std::nullopt;
}

std::uint8_t PlainScanCode(SDL_Scancode scancode) {
  for (const KeyScanCode& entry : kNoCharacterKeys) {
    if (entry.key == scancode) {
      return entry.scan_code;
    }
  }
  return 0x00;
}

KeyModifier HeldModifier(const SDL_Keysym& keysym) {
  if ((keysym.mod & KMOD_LALT) != 0) {
    return KeyModifier::kAlt;
  }
  if ((keysym.mod & KMOD_CTRL) != 0) {
    return KeyModifier::kCtrl;
  }
  return (keysym.mod & KMOD_SHIFT) != 0 ? KeyModifier::kShift : KeyModifier::kNone;
}

// A key without a character, with its PC's scan code as the modifiers make it.
KeyOutcome NoCharacter(const SDL_Keysym& keysym) {
  return {KeyAction::kByte, 0x00,
          ModifiedScanCode(PlainScanCode(keysym.scancode), HeldModifier(keysym))};
}

// Relies on SDL numbering the eight modifier keys in one run, from left Ctrl to the right GUI key.
bool IsModifierOrLock(SDL_Scancode scancode) {
  return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) ||
         scancode == SDL_SCANCODE_CAPSLOCK || scancode == SDL_SCANCODE_NUMLOCKCLEAR ||
         scancode == SDL_SCANCODE_SCROLLLOCK || scancode == SDL_SCANCODE_MODE;
}

// SDL numbers the keypad 1 to 9, then 0, then the point, so the range starts at 1 and still takes
// in 0.
bool IsKeypadDigitOrPoint(SDL_Scancode scancode) {
  return scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD;
}

bool IsKeypadOperator(SDL_Scancode scancode) {
  return scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PLUS;
}

// The PC's keyboard on today's: what a key press gives.
KeyOutcome ClassifyKey(const SDL_Keysym& keysym) {
  const SDL_Keycode key = keysym.sym;
  const SDL_Scancode scancode = keysym.scancode;
  const bool control = (keysym.mod & KMOD_CTRL) != 0;
  const bool alt = (keysym.mod & KMOD_LALT) != 0;
  if (control && !alt) {
    if (key == SDLK_c || std::find(std::begin(kBreakScancodes), std::end(kBreakScancodes),
                                   scancode) != std::end(kBreakScancodes)) {
      return {KeyAction::kBreak, 0};
    }
    if (key >= SDLK_a && key <= SDLK_z) {
      return {KeyAction::kByte, static_cast<std::uint8_t>(key - SDLK_a + 1)};
    }
    if (const auto byte = Find(kControlKeys, key)) {
      return {KeyAction::kByte, *byte};
    }
  }
  if (IsModifierOrLock(scancode) || scancode == SDL_SCANCODE_PAUSE) {
    return {KeyAction::kNothing, 0};
  }
  if (alt) {
    if (PlainScanCode(scancode) != 0x00) {
      return NoCharacter(keysym);
    }
    // A character key's keycode is the layout's character of it.
    return {KeyAction::kByte, 0x00, AltScanCode(static_cast<char32_t>(key))};
  }
  if (key == SDLK_TAB && (keysym.mod & KMOD_SHIFT) != 0) {
    return {KeyAction::kByte, 0x00, kShiftTabScanCode};
  }
  if (const auto byte = Find(kPlainKeys, key)) {
    return {KeyAction::kByte, *byte};
  }
  if (IsKeypadDigitOrPoint(scancode)) {
    return (keysym.mod & KMOD_NUM) != 0 ? KeyOutcome{KeyAction::kText, 0} : NoCharacter(keysym);
  }
  if (IsKeypadOperator(scancode)) {
    return {KeyAction::kText, 0};
  }
  if ((key & SDLK_SCANCODE_MASK) != 0 || key == SDLK_DELETE) {
    return NoCharacter(keysym);  // cursor, function, Home, PgUp, Ins, Del, ...
  }
  return {KeyAction::kText, 0};
}

// The three deleters let unique_ptr own SDL's objects; it does not call them for a null pointer.
struct DestroyWindow {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct DestroyRenderer {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct DestroyTexture {
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

// SDL's video for as long as the object lives; other parts of SDL (sound)
// keep theirs.
class VideoSubsystem {
 public:
  VideoSubsystem() {
    // The console routes SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL reads this hint when a texture is created, so it must be set before then. Nearest keeps
    // the enlarged pixels sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  ~VideoSubsystem() {
    // SDL counts the starts of a subsystem, so only a start that succeeded may be paired with a
    // quit.
    if (started_) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
  }
  VideoSubsystem(const VideoSubsystem&) = delete;
  VideoSubsystem& operator=(const VideoSubsystem&) = delete;
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

// SDL's video drivers that show nothing: for tests, and for a user who
// names one in SDL_VIDEODRIVER.
bool IsUnseenDriver(std::string_view driver) {
  return driver == "dummy" || driver == "offscreen";
}

// Whether the comma-separated list (SDL_VIDEODRIVER) names the driver, as
// SDL reads it: ignoring case.
bool NamedInList(const char* list, std::string_view driver) {
  // getenv gives null when the variable is not set.
  if (list == nullptr) {
    return false;
  }
  // The casts matter: tolower is undefined for a negative char.
  const auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  // With "x11,Dummy" and the driver "dummy", the first turn compares "x11", the second "Dummy",
  // which matches. Spaces are not trimmed.
  std::string_view rest(list);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    if (std::equal(name.begin(), name.end(), driver.begin(), driver.end(), same)) {
      return true;
    }
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return false;
}

// Call it straight after the SDL call that failed, before another one replaces the message.
std::string SdlProblem(std::string_view what) {
  return std::string(what) + ": " + SDL_GetError();
}

}  // namespace

class WindowDisplay::Window {
 public:
  // SDL's video starts here, through video_, and Open reports whether that worked. The clock and
  // the interrupts are held by reference and must outlive the window.
  Window(const Font& font, const WindowOptions& options, Clock& clock, Interrupts& interrupts)
      : options_(options),
        clock_(clock),
        interrupts_(interrupts),
        renderer_(font),
        pace_(clock, options.pace) {}

  bool Open(std::string& problem) {
    if (!video_.started()) {
      problem = SdlProblem("no window can be opened");
      return false;
    }
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    nobody_watches_ = IsUnseenDriver(driver);
    if (nobody_watches_ && !NamedInList(std::getenv("SDL_VIDEODRIVER"), driver)) {
      // SDL falls back to a driver that shows nothing where there is no
      // display; the program would wait for keys that no one can type.
      problem = "there is no display (SDL found only its \"" + std::string(driver) +
                "\" video driver, which shows nothing)";
      return false;
    }
    const Picture& picture = renderer_.picture();
    SDL_Rect desktop{0, 0, kFallbackWindowWidth, kFallbackWindowHeight};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) {
      desktop = SDL_Rect{0, 0, kFallbackWindowWidth, kFallbackWindowHeight};
    }
    const WindowSize size =
        MonitorShapedWindow(desktop.w - kDesktopSlackPx, desktop.h - kDesktopSlackPx,
                            picture.width_px, picture.height_px);
    window_.reset(SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, size.width, size.height,
                                   SDL_WINDOW_RESIZABLE));
    if (!window_) {
      problem = SdlProblem("no window can be opened");
      return false;
    }
    SDL_SetWindowMinimumSize(window_.get(), picture.width_px, picture.height_px);
    window_renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!window_renderer_) {
      problem = SdlProblem("the window cannot be drawn");
      return false;
    }
    if (!Refit()) {
      problem = SdlProblem("the window cannot be drawn");
      return false;
    }
    SDL_StartTextInput();
    Draw();
    return true;
  }

  // The pace is paid between drawing and presenting, so the test for a due frame reads the clock
  // after it.
  void Show(const Screen& screen, const ScreenChanges& changes) {
    PumpEvents();
    // The page is kept because WaitForKey is given no screen and yet has to go on blinking and
    // redrawing it.
    page_ = PageContent::Of(screen);
    Draw();
    pace_.Pay(changes);
    PresentWhenDue();
  }

  void Idle(const Screen& screen) {
    page_ = PageContent::Of(screen);
    Service();
  }

  // Keeps the last page up until a key, a closed window, a termination signal or a break request.
  // It returns at once when the window is closed already or the driver shows nothing, as no one
  // could end the wait.
  void Hold(const Screen& screen) {
    page_ = PageContent::Of(screen);
    Service();
    if (nobody_watches_ || closed_) {
      return;
    }
    keys_.clear();
    // From here a key press sets dismissed_ instead of joining the queue, and closing the window
    // ends the hold without asking for termination.
    holding_ = true;
    while (!dismissed_ && !closed_ && interrupts_.TerminationSignal() == 0 &&
           !interrupts_.TakeBreakRequest()) {
      clock_.SleepUntil(clock_.MonotonicNs() + kEventSliceNs);
      Service();
    }
    holding_ = false;
  }

  KeyPoll WaitForKey(std::int64_t max_wait_ns) {
    const std::int64_t deadline = clock_.MonotonicNs() + max_wait_ns;
    for (;;) {
      Service();
      if (!keys_.empty()) {
        const PcKey key = keys_.front();
        keys_.pop_front();
        return KeyPoll{KeyPoll::Kind::kKey, key.code, key.scan_code};
      }
      const std::int64_t now = clock_.MonotonicNs();
      if (now >= deadline || interrupts_.TerminationSignal() != 0) {
        return KeyPoll{KeyPoll::Kind::kNone, 0};
      }
      clock_.SleepUntil(std::min(deadline, now + kEventSliceNs));
    }
  }

  void DiscardTypeAhead() {
    // Fetches the presses still in SDL's own queue first, or they would turn up after the discard.
    PumpEvents();
    keys_.clear();
  }

  // Composes a frame whether or not one is due, and reads it before presenting, because the back
  // buffer's contents are undefined afterwards.
  Picture Screenshot() {
    Draw();
    Compose();
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(window_renderer_.get(), &width, &height);
    Picture shot(width, height);
    SDL_RenderReadPixels(window_renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, shot.rgba.data(),
                         width * 4);
    SDL_RenderPresent(window_renderer_.get());
    return shot;
  }

  void Resize(int width_px, int height_px) {
    SDL_SetWindowSize(window_.get(), width_px, height_px);
    Service();
  }

  PageFit Scale() const {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(window_renderer_.get(), &width, &height);
    return FitPage(width, height, renderer_.picture().width_px, renderer_.picture().height_px,
                   options_.scale);
  }

 private:
  // Events, blink and a frame when one is due.
  void Service() {
    PumpEvents();
    Draw();
    PresentWhenDue();
  }

  BlinkPhase PhaseNow() const {
    // With blinking off the phase is the same at every call, so time alone changes nothing on the
    // page.
    if (options_.blink == BlinkMode::kOff) {
      return BlinkPhase{true, true};
    }
    return BlinkPhaseAt(clock_.MonotonicNs());
  }

  // Brings the page picture and the texture up to date.
  void Draw() {
    const PixelRect changed = renderer_.Draw(page_, PhaseNow());
    if (changed.Empty()) {
      return;
    }
    const Picture& picture = renderer_.picture();
    Upload(ScaledDamage(fit_, picture.width_px, picture.height_px, changed));
    frame_pending_ = true;
  }

  // The picture as the window's size shows it (page_scale.h), in a texture
  // of that size; false when the texture cannot be made.
  bool Refit() {
    const PageFit fit = Scale();
    if (texture_ && fit == fit_) {
      return true;
    }
    fit_ = fit;
    scaled_ = Picture(fit.width, fit.height);
    texture_.reset(SDL_CreateTexture(window_renderer_.get(), SDL_PIXELFORMAT_RGBA32,
                                     SDL_TEXTUREACCESS_STREAMING, fit.width, fit.height));
    Upload(PixelRect{0, 0, fit.width, fit.height});
    return texture_ != nullptr;
  }

  void Upload(const PixelRect& area) {
    if (!texture_ || area.Empty()) {
      return;
    }
    const std::span<std::uint8_t> first =
        std::span(scaled_.rgba).subspan(scaled_.Offset(area.x, area.y));
    ScalePicture(renderer_.picture(), fit_, area, first, fit_.width);
    const SDL_Rect rect{area.x, area.y, area.width, area.height};
    SDL_UpdateTexture(texture_.get(), &rect, first.data(), fit_.width * 4);
  }

  // At most one frame for each frame of the PC's display.
  void PresentWhenDue() {
    const std::int64_t now = clock_.MonotonicNs();
    // A frame that comes too early stays pending for a later call. The time of the last frame
    // means nothing until one has been presented, hence presented_once_.
    if (!frame_pending_ || (presented_once_ && now - last_frame_ns_ < kPcFrameNs)) {
      return;
    }
    Compose();
    SDL_RenderPresent(window_renderer_.get());
    frame_pending_ = false;
    presented_once_ = true;
    last_frame_ns_ = now;
  }

  void Compose() {
    const Rgb border = kPcPalette[static_cast<std::size_t>(page_.border & 0x0F)];
    SDL_SetRenderDrawColor(window_renderer_.get(), border.red, border.green, border.blue, 0xFF);
    SDL_RenderClear(window_renderer_.get());
    Refit();
    const SDL_Rect target{fit_.x, fit_.y, fit_.width, fit_.height};
    SDL_RenderCopy(window_renderer_.get(), texture_.get(), nullptr, &target);
  }

  void PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
      HandleEvent(event);
    }
  }

  void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        Close();
        break;
      case SDL_WINDOWEVENT:
        // SDL follows the closing of its last window with SDL_QUIT, so Close can run twice for one
        // click.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          Close();
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          // The window's contents may be gone, so the next frame skips the usual interval.
          frame_pending_ = true;
          presented_once_ = false;
        }
        break;
      case SDL_KEYDOWN:
        KeyDown(event.key.keysym);
        break;
      case SDL_TEXTINPUT:
        Text(event.text.text);
        break;
      default:
        break;
    }
  }

  void Close() {
    // Termination is requested at most once, and not during the final hold, where closing only
    // dismisses the page.
    if (!closed_ && !holding_) {
      interrupts_.RequestTermination(kWindowClosedSignal);
    }
    closed_ = true;
  }

  void KeyDown(const SDL_Keysym& keysym) {
    const KeyOutcome outcome = ClassifyKey(keysym);
    if (holding_) {
      dismissed_ = dismissed_ || outcome.action != KeyAction::kNothing;
      return;
    }
    text_expected_ = outcome.action == KeyAction::kText;
    if (outcome.action == KeyAction::kByte) {
      keys_.push_back(PcKey{outcome.byte, outcome.scan_code});
    } else if (outcome.action == KeyAction::kBreak) {
      interrupts_.RequestBreak();
    }
  }

  // The text of the last key press, when that key was left to the text
  // input; a key that already gave its byte adds no text.
  void Text(const char* utf8) {
    if (holding_ || !text_expected_) {
      return;
    }
    for (const char32_t character : DecodeUtf8(utf8)) {
      keys_.push_back(PcKey{Cp437FromUnicode(character).value_or(0x00), 0});
    }
  }

  WindowOptions options_;
  Clock& clock_;
  Interrupts& interrupts_;
  PageRenderer renderer_;
  OutputPace pace_;
  PageContent page_{};
  VideoSubsystem video_;
  std::unique_ptr<SDL_Window, DestroyWindow> window_;
  std::unique_ptr<SDL_Renderer, DestroyRenderer> window_renderer_;
  std::unique_ptr<SDL_Texture, DestroyTexture> texture_;
  PageFit fit_{};
  Picture scaled_;
  bool nobody_watches_ = false;
  bool frame_pending_ = false;
  bool presented_once_ = false;
  std::int64_t last_frame_ns_ = 0;
  std::deque<PcKey> keys_;
  // True from the start, so text that arrives before the first key press is accepted.
  bool text_expected_ = true;
  bool holding_ = false;
  bool dismissed_ = false;
  bool closed_ = false;
};

namespace {

// Shares ownership of the window, so keys can still be read after the display object is gone.
class WindowKeys : public KeySource {
 public:
  explicit WindowKeys(std::shared_ptr<WindowDisplay::Window> window) : window_(std::move(window)) {}
  KeyPoll WaitForKey(std::int64_t max_wait_ns) override { return window_->WaitForKey(max_wait_ns); }
  void DiscardTypeAhead() override { window_->DiscardTypeAhead(); }

 private:
  std::shared_ptr<WindowDisplay::Window> window_;
};

}  // namespace

std::unique_ptr<WindowDisplay> WindowDisplay::Open(const Font& font, const WindowOptions& options,
                                                   Clock& clock, Interrupts& interrupts,
                                                   std::string& problem) {
  // If Open fails, this pointer is the only owner, and everything opened so far is released on
  // return.
  auto window = std::make_shared<Window>(font, options, clock, interrupts);
  if (!window->Open(problem)) {
    return nullptr;
  }
  return std::unique_ptr<WindowDisplay>(new WindowDisplay(std::move(window)));
}

WindowDisplay::WindowDisplay(std::shared_ptr<Window> window) : window_(std::move(window)) {}
WindowDisplay::~WindowDisplay() = default;

void WindowDisplay::Show(const Screen& screen, const ScreenChanges& changes) {
  window_->Show(screen, changes);
}
void WindowDisplay::Idle(const Screen& screen) {
  window_->Idle(screen);
}
void WindowDisplay::HoldFinalPage(const Screen& screen) {
  window_->Hold(screen);
}
std::unique_ptr<KeySource> WindowDisplay::Keys() {
  return std::make_unique<WindowKeys>(window_);
}
Picture WindowDisplay::Screenshot() {
  return window_->Screenshot();
}
void WindowDisplay::Resize(int width_px, int height_px) {
  window_->Resize(width_px, height_px);
}
PageFit WindowDisplay::Scale() const {
  return window_->Scale();
}

std::optional<WindowDevices> OpenSdlWindow(std::string_view title, const Settings& settings,
                                           Clock& clock, Interrupts& interrupts,
                                           std::string& problem) {
  std::string why;
  const std::optional<Font> font = LoadPcFont(why);
  if (!font) {
    problem =
        "no PC font is installed (" + why + "); the window needs Debian's console-data or unifont";
    return std::nullopt;
  }
  WindowOptions options;
  options.title = std::string(title);
  options.blink = settings.blink;
  options.pace = settings.pace;
  options.scale = settings.scale;
  std::unique_ptr<WindowDisplay> display =
      WindowDisplay::Open(*font, options, clock, interrupts, problem);
  if (!display) {
    return std::nullopt;
  }
  WindowDevices devices;
  devices.keys = display->Keys();
  devices.display = std::move(display);
  return devices;
}

}  // namespace hairylark
