/*
 * Checks the SDL window without a screen: what it draws is read back as pixels and compared with a
 * page rendered separately, and key events are pushed into SDL's own queue and read back through
 * the window's key source. The plain fixture drives the window directly through Show, Idle and
 * Resize. The fixture derived from it runs a whole Console program on the same window, keys, clock
 * and interrupts. Time is simulated, so key presses are scheduled on the clock before the program
 * starts and fall due while it waits. Clock and interrupts outlive a reopening of the window
 * within a test, so durations are measured from a start taken after it.
 */
#include "console/window/private/window_display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "examples/seeds/seeds.h"
#include "hairylark/console.h"
#include "hairylark/output_pace.h"
#include "hairylark/simulated.h"
#include "tests/support/pc_colours.h"
#include "tests/window/test_font.h"

namespace hairylark {
namespace {

// The window under SDL's dummy video driver: a real window, renderer and
// event queue with nothing on a screen, read back pixel by pixel.
class WindowTest : public ::testing::Test {
 protected:
  // SDL chooses its video driver from this variable when video starts, so it has to be set before
  // the first Open. The 1 replaces a value already in the environment, which could otherwise bring
  // up a real window.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

  void SetUp() override { Open(PaceMode::kOff); }

  // Also called from test bodies to start over with another pace or scale. A failed assertion here
  // returns from Open alone: keys_ is then still empty while the calling test goes on.
  void Open(PaceMode pace, ScaleMode scale = ScaleMode::kSharp) {
    // The key source was obtained from the window, so it goes before the window does.
    keys_.reset();
    window_.reset();
    std::string problem;
    // Finding no PC font is no failure: font_ keeps the pattern font, and since expected pages are
    // rendered with the same font_, the comparisons hold either way.
    if (const std::optional<Font> system_font = LoadPcFont(problem)) {
      font_ = *system_font;
    }
    WindowOptions options;
    options.title = "window test";
    options.pace = pace;
    options.scale = scale;
    window_ = WindowDisplay::Open(font_, options, clock_, interrupts_, problem);
    ASSERT_TRUE(window_) << problem;
    keys_ = window_->Keys();
  }

  // The screenshot must show the picture at the window's scale and place,
  // as the pictures' scaling draws it (a whole-number scale: each pixel
  // repeated), and the border colour all around it.
  void ExpectWindowShows(const Picture& expected, int border) {
    const Picture shot = window_->Screenshot();
    const PageFit fit = window_->Scale();
    const Picture scaled = ScaledPicture(expected, fit);
    // At a whole-number scale the expected pixel comes by plain division, without relying on
    // ScaledPicture. With a fit of 3 by 4 placed at 16,18, window pixel 22,30 is picture pixel
    // 6,12 and so page pixel 2,3.
    const bool whole = fit.Whole(expected.width_px, expected.height_px);
    const Rgb border_rgb = testing::PcColour(border);
    int differing = 0;
    for (int y = 0; y < shot.height_px; ++y) {
      for (int x = 0; x < shot.width_px; ++x) {
        const int picture_x = x - fit.x;
        const int picture_y = y - fit.y;
        // Pixels left of or above the picture give negative values here; they must be sorted out
        // before At is asked for a pixel.
        const bool inside =
            picture_x >= 0 && picture_y >= 0 && picture_x < fit.width && picture_y < fit.height;
        Rgb want = border_rgb;
        if (inside) {
          want = whole ? expected.At(picture_x / fit.horizontal, picture_y / fit.vertical)
                       : scaled.At(picture_x, picture_y);
        }
        // The count goes up for differing pixels alone, as && skips the increment on a match. The
        // first five are reported singly, so that a wholly wrong window does not flood the log.
        if (!(shot.At(x, y) == want) && ++differing <= 5) {
          ADD_FAILURE() << "window pixel " << x << "," << y << " differs";
        }
      }
    }
    // Gives the total beyond the five reported. Being in a helper, it ends this function and not
    // the test.
    ASSERT_EQ(differing, 0);
  }

  Font font_ = testing::PatternFont();
  SimulatedClock clock_;
  Interrupts interrupts_;
  std::unique_ptr<WindowDisplay> window_;
  // Declared last so that it is destroyed first, before the window it came from and the clock and
  // interrupts that window was opened with.
  std::unique_ptr<KeySource> keys_;
};

// Screens that together hold every CP437 glyph in every foreground colour,
// on all backgrounds, with and without the blink bit.
std::vector<Screen> EveryGlyphInEveryColour() {
  // A code and a foreground make 256 * 16 = 4096 pairs. Two pages of 80 by 25 cells hold 4000, so
  // a third is needed; its cells from n = 96 on start again at k = 0.
  std::vector<Screen> screens(3);
  for (int s = 0; s < 3; ++s) {
    for (int n = 0; n < kCellCount; ++n) {
      const int k = (s * kCellCount + n) % 4096;
      const int foreground = k / 256;
      // Adding s gives a repeated pair another background: k = 0 has background 0 on the first
      // screen and 2 on the third.
      const int background = (k / 16 + s) % 8;
      const int blink = (k / 7) % 2;
      screens[static_cast<std::size_t>(s)].SetByte(2 * n, static_cast<std::uint8_t>(k % 256));
      // The even byte of a cell is its character, the odd one its attribute: blink in bit 7,
      // background in bits 4 to 6, foreground below. Cell 1000 of the first screen has k = 1000:
      // character 232, foreground 3, background 6, no blink, so attribute 0x63.
      screens[static_cast<std::size_t>(s)].SetByte(
          2 * n + 1, static_cast<std::uint8_t>(blink << 7 | background << 4 | foreground));
    }
  }
  // One screen gets a border colour and another a cursor, so that these are compared as well as
  // the cells.
  screens[1].SetColour(std::nullopt, std::nullopt, 4);
  screens[2].Locate(20, 30, 1);
  return screens;
}

// Show draws the first phase; the second is reached through Idle alone, with no change to the
// page, so it proves that blinking redraws by itself.
TEST_F(WindowTest, ShowsEveryGlyphInEveryColourInBothBlinkPhases) {
  // The reference is not const because TakeChanges is called on the screen itself.
  for (Screen& screen : EveryGlyphInEveryColour()) {
    window_->Show(screen, screen.TakeChanges());
    const PageContent page = PageContent::Of(screen);
    const BlinkPhase on = BlinkPhaseAt(clock_.MonotonicNs());
    ASSERT_TRUE(on.cells_on);
    ExpectWindowShows(RenderPage(font_, page, on), page.border);

    clock_.Advance(kBlinkPhaseNs);
    window_->Idle(screen);
    const BlinkPhase off = BlinkPhaseAt(clock_.MonotonicNs());
    ASSERT_FALSE(off.cells_on);
    ExpectWindowShows(RenderPage(font_, page, off), page.border);
    // Guards the test itself: if both phases rendered alike, a window that never blinked would
    // pass.
    ASSERT_NE(RenderPage(font_, page, on), RenderPage(font_, page, off));
    // A second phase completes the cycle, so the next screen starts with its blinking cells on, as
    // asserted above.
    clock_.Advance(kBlinkPhaseNs);
  }
}

TEST_F(WindowTest, FillsTheWindowWhenResizedSharplyOrByWholeNumbersOnly) {
  struct Case {
    ScaleMode mode = ScaleMode::kSharp;
    int width = 0;
    int height = 0;
    // In the order horizontal and vertical factor, width, height, x, y. For 700 x 450 the page of
    // 656 x 416 is doubled to 1312 x 832 and smoothed down to 700 wide; 832 * 700 / 1312 gives 443
    // rows, and half of the 7 left over puts it at y = 3.
    PageFit fit;
  };
  // The whole numbers where they fill the window best; between them the
  // next whole number up, smoothed down to fill it (1880 = 1968 * 1590 /
  // 1664); HAIRYLARK_SCALE=whole keeps the largest whole number.
  const Case cases[] = {
      {ScaleMode::kSharp, 2000, 1700, {3, 4, 1968, 1664, 16, 18}},
      {ScaleMode::kSharp, 700, 450, {2, 2, 700, 443, 0, 3}},
      {ScaleMode::kSharp, 2000, 1590, {3, 4, 1880, 1590, 60, 0}},
      {ScaleMode::kSharp, 1280, 800, {2, 2, 1261, 800, 9, 0}},
      {ScaleMode::kWhole, 1280, 800, {1, 1, 656, 416, 312, 192}},
  };
  for (const Case& c : cases) {
    // The scale mode is an option given at opening, so a case needs a window of its own.
    Open(PaceMode::kOff, c.mode);
    Screen screen = EveryGlyphInEveryColour()[0];
    window_->Show(screen, screen.TakeChanges());
    const PageContent page = PageContent::Of(screen);
    const Picture expected = RenderPage(font_, page, BlinkPhaseAt(clock_.MonotonicNs()));
    // The resize comes after Show and no second Show follows before the comparison: the window has
    // to redraw the page it already holds.
    window_->Resize(c.width, c.height);
    EXPECT_EQ(window_->Scale(), c.fit) << c.width << " x " << c.height;
    ExpectWindowShows(expected, page.border);
    // A change is redrawn at that scale too.
    screen.Locate(12, 40, 0);
    screen.PrintLine("changed");
    window_->Show(screen, screen.TakeChanges());
    ExpectWindowShows(
        RenderPage(font_, PageContent::Of(screen), BlinkPhaseAt(clock_.MonotonicNs())),
        page.border);
  }
}

struct SdlKey {
  SDL_Keycode key;
  SDL_Scancode scancode;
  Uint16 mod;
  const char* text;  // the text input the key sends, if any
};

// Imitates SDL's order for a typed character: the key-down event first, then its text as an event
// of its own. No key-up is sent.
void Press(const SdlKey& key) {
  SDL_Event down{};
  down.type = SDL_KEYDOWN;
  down.key.state = SDL_PRESSED;
  down.key.keysym.sym = key.key;
  down.key.keysym.scancode = key.scancode;
  down.key.keysym.mod = key.mod;
  ASSERT_EQ(SDL_PushEvent(&down), 1);
  if (key.text != nullptr) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The event starts zeroed and the last byte is left out of the copy, so the text stays
    // terminated even if it were cut.
    std::strncpy(text.text.text, key.text, sizeof text.text.text - 1);
    ASSERT_EQ(SDL_PushEvent(&text), 1);
  }
}

// What the program reads after a key press, and whether it raised the
// break request instead.
std::string KeysAfter(const SdlKey& key, KeySource& keys) {
  // An empty result means either an ignored key or a break key; callers tell the two apart by
  // asking interrupts_.
  Press(key);
  std::string bytes;
  // Waits of zero take what is queued and stop at the first poll that is not a key. A key without
  // a character adds a zero byte, so it still shows in the length.
  for (KeyPoll poll = keys.WaitForKey(0); poll.kind == KeyPoll::Kind::kKey;
       poll = keys.WaitForKey(0)) {
    bytes.push_back(static_cast<char>(poll.key));
  }
  return bytes;
}

TEST_F(WindowTest, GivesThePcsKeys) {
  struct Case {
    const char* name;
    SdlKey key;
    // The event's text is UTF-8, the expected byte CP437: e acute arrives as C3 A9 and is read as
    // 82. The euro sign has no place in CP437 and gives the zero byte.
    std::string bytes;
  };
  const std::string none;
  // Built by count, since a string made from the literal "\0" would be empty and equal to none.
  const std::string nul(1, '\0');
  // clang-format off
  const Case cases[] = {
      {"a",              {SDLK_a,            SDL_SCANCODE_A,            KMOD_NONE,   "a"},    "a"},
      {"Shift+A",        {SDLK_a,            SDL_SCANCODE_A,            KMOD_LSHIFT, "A"},    "A"},
      {"blank",          {SDLK_SPACE,        SDL_SCANCODE_SPACE,        KMOD_NONE,   " "},    " "},
      {"e acute",        {SDLK_e,            SDL_SCANCODE_E,            KMOD_NONE,   "\xC3\xA9"}, "\x82"},
      {"pound sign",     {SDLK_3,            SDL_SCANCODE_3,            KMOD_LSHIFT, "\xC2\xA3"}, "\x9C"},
      {"euro sign",      {SDLK_e,            SDL_SCANCODE_E,            KMOD_MODE,   "\xE2\x82\xAC"}, nul},
      {"Enter",          {SDLK_RETURN,       SDL_SCANCODE_RETURN,       KMOD_NONE,   nullptr}, "\x0D"},
      {"keypad Enter",   {SDLK_KP_ENTER,     SDL_SCANCODE_KP_ENTER,     KMOD_NONE,   nullptr}, "\x0D"},
      {"Tab",            {SDLK_TAB,          SDL_SCANCODE_TAB,          KMOD_NONE,   "\t"},   "\x09"},
      {"Backspace",      {SDLK_BACKSPACE,    SDL_SCANCODE_BACKSPACE,    KMOD_NONE,   nullptr}, "\x08"},
      {"Esc",            {SDLK_ESCAPE,       SDL_SCANCODE_ESCAPE,       KMOD_NONE,   nullptr}, "\x1B"},
      {"Ctrl-A",         {SDLK_a,            SDL_SCANCODE_A,            KMOD_LCTRL,  nullptr}, "\x01"},
      {"Ctrl-Z",         {SDLK_z,            SDL_SCANCODE_Z,            KMOD_RCTRL,  nullptr}, "\x1A"},
      {"Ctrl-[",         {SDLK_LEFTBRACKET,  SDL_SCANCODE_LEFTBRACKET,  KMOD_LCTRL,  nullptr}, "\x1B"},
      {"Ctrl-backslash", {SDLK_BACKSLASH,    SDL_SCANCODE_BACKSLASH,    KMOD_LCTRL,  nullptr}, "\x1C"},
      {"Ctrl-]",         {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, KMOD_LCTRL,  nullptr}, "\x1D"},
      {"Ctrl-^",         {SDLK_6,            SDL_SCANCODE_6,            KMOD_LCTRL | KMOD_LSHIFT, nullptr}, "\x1E"},
      {"Ctrl-_",         {SDLK_MINUS,        SDL_SCANCODE_MINUS,        KMOD_LCTRL | KMOD_LSHIFT, nullptr}, "\x1F"},
      {"Up",             {SDLK_UP,           SDL_SCANCODE_UP,           KMOD_NONE,   nullptr}, nul},
      {"F1",             {SDLK_F1,           SDL_SCANCODE_F1,           KMOD_NONE,   nullptr}, nul},
      {"Home",           {SDLK_HOME,         SDL_SCANCODE_HOME,         KMOD_NONE,   nullptr}, nul},
      {"PgDn",           {SDLK_PAGEDOWN,     SDL_SCANCODE_PAGEDOWN,     KMOD_NONE,   nullptr}, nul},
      {"Del",            {SDLK_DELETE,       SDL_SCANCODE_DELETE,       KMOD_NONE,   nullptr}, nul},
      {"Alt+X",          {SDLK_x,            SDL_SCANCODE_X,            KMOD_LALT,   "x"},    nul},
      {"keypad 5 (Num)", {SDLK_KP_5,         SDL_SCANCODE_KP_5,         KMOD_NUM,    "5"},    "5"},
      {"keypad 5",       {SDLK_KP_5,         SDL_SCANCODE_KP_5,         KMOD_NONE,   nullptr}, nul},
      {"keypad +",       {SDLK_KP_PLUS,      SDL_SCANCODE_KP_PLUS,      KMOD_NONE,   "+"},    "+"},
      {"Shift alone",    {SDLK_LSHIFT,       SDL_SCANCODE_LSHIFT,       KMOD_LSHIFT, nullptr}, none},
      {"Caps Lock",      {SDLK_CAPSLOCK,     SDL_SCANCODE_CAPSLOCK,     KMOD_NONE,   nullptr}, none},
      {"Pause alone",    {SDLK_PAUSE,        SDL_SCANCODE_PAUSE,        KMOD_NONE,   nullptr}, none},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(KeysAfter(c.key, *keys_), c.bytes) << c.name;
    // Control keys such as Ctrl-A must arrive as plain bytes, without being taken for a break.
    EXPECT_FALSE(interrupts_.TakeBreakRequest()) << c.name;
  }
}

// The window's keys without a character, against the PC's scan code of
// each from its keyboard documentation.
TEST_F(WindowTest, KeysWithoutACharacterGiveThePcsScanCode) {
  struct Case {
    const char* name;
    SdlKey key;
    // The code can depend on the modifier: F1 gives 3B, with Shift 54, yet Up gives 48 with or
    // without Shift. Keypad 5 gives 00, so its poll is told from no key by its kind alone.
    int scan_code;
  };
  // clang-format off
  const Case cases[] = {
      {"Up",            {SDLK_UP,        SDL_SCANCODE_UP,        KMOD_NONE,   nullptr}, 0x48},
      {"Down",          {SDLK_DOWN,      SDL_SCANCODE_DOWN,      KMOD_NONE,   nullptr}, 0x50},
      {"Left",          {SDLK_LEFT,      SDL_SCANCODE_LEFT,      KMOD_NONE,   nullptr}, 0x4B},
      {"Right",         {SDLK_RIGHT,     SDL_SCANCODE_RIGHT,     KMOD_NONE,   nullptr}, 0x4D},
      {"Home",          {SDLK_HOME,      SDL_SCANCODE_HOME,      KMOD_NONE,   nullptr}, 0x47},
      {"End",           {SDLK_END,       SDL_SCANCODE_END,       KMOD_NONE,   nullptr}, 0x4F},
      {"PgUp",          {SDLK_PAGEUP,    SDL_SCANCODE_PAGEUP,    KMOD_NONE,   nullptr}, 0x49},
      {"PgDn",          {SDLK_PAGEDOWN,  SDL_SCANCODE_PAGEDOWN,  KMOD_NONE,   nullptr}, 0x51},
      {"Ins",           {SDLK_INSERT,    SDL_SCANCODE_INSERT,    KMOD_NONE,   nullptr}, 0x52},
      {"Del",           {SDLK_DELETE,    SDL_SCANCODE_DELETE,    KMOD_NONE,   nullptr}, 0x53},
      {"F1",            {SDLK_F1,        SDL_SCANCODE_F1,        KMOD_NONE,   nullptr}, 0x3B},
      {"F2",            {SDLK_F2,        SDL_SCANCODE_F2,        KMOD_NONE,   nullptr}, 0x3C},
      {"F3",            {SDLK_F3,        SDL_SCANCODE_F3,        KMOD_NONE,   nullptr}, 0x3D},
      {"F4",            {SDLK_F4,        SDL_SCANCODE_F4,        KMOD_NONE,   nullptr}, 0x3E},
      {"F5",            {SDLK_F5,        SDL_SCANCODE_F5,        KMOD_NONE,   nullptr}, 0x3F},
      {"F6",            {SDLK_F6,        SDL_SCANCODE_F6,        KMOD_NONE,   nullptr}, 0x40},
      {"F7",            {SDLK_F7,        SDL_SCANCODE_F7,        KMOD_NONE,   nullptr}, 0x41},
      {"F8",            {SDLK_F8,        SDL_SCANCODE_F8,        KMOD_NONE,   nullptr}, 0x42},
      {"F9",            {SDLK_F9,        SDL_SCANCODE_F9,        KMOD_NONE,   nullptr}, 0x43},
      {"F10",           {SDLK_F10,       SDL_SCANCODE_F10,       KMOD_NONE,   nullptr}, 0x44},
      {"F11",           {SDLK_F11,       SDL_SCANCODE_F11,       KMOD_NONE,   nullptr}, 0x85},
      {"F12",           {SDLK_F12,       SDL_SCANCODE_F12,       KMOD_NONE,   nullptr}, 0x86},
      {"keypad 8",      {SDLK_KP_8,      SDL_SCANCODE_KP_8,      KMOD_NONE,   nullptr}, 0x48},
      {"keypad .",      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE,   nullptr}, 0x53},
      {"keypad 5",      {SDLK_KP_5,      SDL_SCANCODE_KP_5,      KMOD_NONE,   nullptr}, 0x00},
      {"Ctrl+Left",     {SDLK_LEFT,      SDL_SCANCODE_LEFT,      KMOD_LCTRL,  nullptr}, 0x73},
      {"Ctrl+PgUp",     {SDLK_PAGEUP,    SDL_SCANCODE_PAGEUP,    KMOD_RCTRL,  nullptr}, 0x84},
      {"Shift+F1",      {SDLK_F1,        SDL_SCANCODE_F1,        KMOD_LSHIFT, nullptr}, 0x54},
      {"Shift+Up",      {SDLK_UP,        SDL_SCANCODE_UP,        KMOD_LSHIFT, nullptr}, 0x48},
      {"Ctrl+F10",      {SDLK_F10,       SDL_SCANCODE_F10,       KMOD_LCTRL,  nullptr}, 0x67},
      {"Alt+F4",        {SDLK_F4,        SDL_SCANCODE_F4,        KMOD_LALT,   nullptr}, 0x6B},
      {"Alt+Home",      {SDLK_HOME,      SDL_SCANCODE_HOME,      KMOD_LALT,   nullptr}, 0x97},
      {"Alt+X",         {SDLK_x,         SDL_SCANCODE_X,         KMOD_LALT,   "x"},     0x2D},
      {"Alt+1",         {SDLK_1,         SDL_SCANCODE_1,         KMOD_LALT,   "1"},     0x78},
      {"Shift+Tab",     {SDLK_TAB,       SDL_SCANCODE_TAB,       KMOD_LSHIFT, nullptr}, 0x0F},
  };
  // clang-format on
  for (const Case& c : cases) {
    Press(c.key);
    const KeyPoll poll = keys_->WaitForKey(0);
    EXPECT_EQ(poll.kind, KeyPoll::Kind::kKey) << c.name;
    EXPECT_EQ(poll.key, 0x00) << c.name;
    EXPECT_EQ(poll.scan_code, c.scan_code) << c.name;
    // Alt+X and Alt+1 push a text event too; it must be swallowed, or the letter would follow as a
    // second key.
    EXPECT_EQ(keys_->WaitForKey(0).kind, KeyPoll::Kind::kNone) << c.name << ": one key";
  }
}

TEST_F(WindowTest, CtrlBreakAndCtrlCRaiseTheBreakRequestInsteadOfAKey) {
  const SdlKey break_keys[] = {
      {SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, nullptr},
      {SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_RCTRL, nullptr},
      {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, KMOD_LCTRL, nullptr},
  };
  for (const SdlKey& key : break_keys) {
    EXPECT_EQ(KeysAfter(key, *keys_), "") << SDL_GetKeyName(key.key);
    // The empty string alone would also fit an ignored key such as Shift, so the request is
    // checked as well.
    EXPECT_TRUE(interrupts_.TakeBreakRequest()) << SDL_GetKeyName(key.key);
  }
}

TEST_F(WindowTest, KeysTypedAheadComeInOrderUntilDiscarded) {
  Press({SDLK_q, SDL_SCANCODE_Q, KMOD_NONE, "q"});
  Press({SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, nullptr});
  Press({SDLK_w, SDL_SCANCODE_W, KMOD_NONE, "w"});
  EXPECT_EQ(keys_->WaitForKey(0).key, 'q');
  EXPECT_EQ(keys_->WaitForKey(0).key, 0x0D);
  // The w is still queued here; the next poll must not find it.
  keys_->DiscardTypeAhead();
  EXPECT_EQ(keys_->WaitForKey(0).kind, KeyPoll::Kind::kNone);
  // A wait lasts as long as asked, in the clock's time, when no key comes.
  const std::int64_t start = clock_.MonotonicNs();
  // The time is in nanoseconds of the simulated clock, so the wait can be checked to be exactly 50
  // ms without the test really waiting.
  EXPECT_EQ(keys_->WaitForKey(50 * kNanosPerMilli).kind, KeyPoll::Kind::kNone);
  EXPECT_EQ(clock_.MonotonicNs() - start, 50 * kNanosPerMilli);
}

// Posts the event that SDL sends when a user closes a window. It destroys nothing: the window
// learns of it when it next handles its events.
void CloseWindow() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&event);
}

// A program on the window console, in simulated time.
class WindowConsoleTest : public WindowTest {
 protected:
  // Runs the body as a program and returns how it ended. A ProgramEnd thrown by the body skips
  // EndProgram; any other exception leaves Run.
  ProgramEnd Run(const std::function<void(Console&)>& body) {
    // Made outside the try block, because the screen is still needed after a ProgramEnd has been
    // caught.
    Console console("TEST", ConsoleDevices{*window_, *keys_, clock_, interrupts_, tune_});
    ProgramEnd end;
    try {
      body(console);
      console.EndProgram();
    } catch (const ProgramEnd& caught) {
      end = caught;
    }
    // Copied because the console dies with this call, while the tests compare its last page
    // afterwards.
    final_page_ = PageContent::Of(console.screen());
    window_->HoldFinalPage(console.screen());  // returns at once: nobody watches
    return end;
  }

  SilentOutput silence_;
  // Takes the clock and the silent output, so it must be declared after both; members are built in
  // the order of declaration.
  TunePlayer tune_{clock_, silence_, PlaybackTimer::kPlayerCalls};
  PageContent final_page_{};
};

TEST_F(WindowConsoleTest, RunsAProgramAndShowsItsFinalPageWithTheCursor) {
  // Scheduled before Run, since Run does not return until the program is over. With pacing off the
  // drawing takes no simulated time, and the key comes due during ReadKeys.
  clock_.At(kNanosPerSecond, [] { Press({SDLK_y, SDL_SCANCODE_Y, KMOD_NONE, "y"}); });
  std::string keys;
  const ProgramEnd end = Run([&keys](Console& console) {
    console.SetTextWindow(1, 25);
    console.SetColour(14, 1, 0);
    console.ClearScreen();
    console.Locate(3, 10, 0);
    console.PrintLine("Press \x01 any key");
    // A foreground of 16 or more adds blinking: 28 is 12 with blink.
    console.SetColour(28, 1, 0);
    console.Locate(5, 10, 0);
    // The blank after DB also ends the hex escape; a b directly behind it would be read as another
    // hex digit.
    console.PrintLine("\xDB blinks");
    keys = console.ReadKeys(1);
  });
  EXPECT_EQ(end.reason, EndReason::kNormal);
  EXPECT_EQ(keys, "y");
  EXPECT_TRUE(final_page_.cursor.visible) << "the cursor comes back at the end";
  // After the end the cursor and the blinking cells go on blinking.
  for (int phase = 0; phase < 4; ++phase) {
    ExpectWindowShows(RenderPage(font_, final_page_, BlinkPhaseAt(clock_.MonotonicNs())), 0);
    clock_.Advance(kCursorBlinkPhaseNs);
    // Nothing calls Idle here: a poll without waiting gives the window its turn to redraw the
    // blink before the next comparison.
    keys_->WaitForKey(0);
  }
}

// SEEDS, the library's example game, in the window: its keys from the
// window's key events, in simulated time.
TEST_F(WindowConsoleTest, SeedsPlaysInTheWindow) {
  // Set once the program runs, and pointing into Run's own frame, so lark_at may be asked only
  // from actions that fall due during the run.
  const Console* console_seen = nullptr;
  const auto lark_at = [&console_seen](int row, int column) {
    return console_seen != nullptr && console_seen->screen().Cell(row, column).code == 0x02;
  };
  bool moved = false;
  clock_.At(300 * kNanosPerMilli, [] { Press({SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, nullptr}); });
  clock_.At(350 * kNanosPerMilli, [] {
    Press({SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, nullptr});
  });
  // Looks 150 ms after Left and 100 ms before Esc. The old cell is checked too, so a lark drawn in
  // both places does not count as moved.
  clock_.At(500 * kNanosPerMilli, [&] { moved = lark_at(11, 39) && !lark_at(12, 40); });
  clock_.At(600 * kNanosPerMilli, [] {
    Press({SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, nullptr});
  });
  clock_.At(800 * kNanosPerMilli, [] {
    Press({SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, "A"});
    Press({SDLK_n, SDL_SCANCODE_N, KMOD_LSHIFT, "N"});
    Press({SDLK_n, SDL_SCANCODE_N, KMOD_LSHIFT, "N"});
    Press({SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, nullptr});
  });
  clock_.At(1500 * kNanosPerMilli, [] { Press({SDLK_n, SDL_SCANCODE_N, KMOD_NONE, "n"}); });
  const ProgramEnd end = Run([&](Console& console) {
    console_seen = &console;
    RunSeeds(console);
  });
  EXPECT_EQ(end.reason, EndReason::kNormal);
  EXPECT_TRUE(moved) << "Up and Left took the lark from row 12, column 40 to row 11, column 39";
  std::string score_line;
  // Six columns for the six characters expected: the rank, its full stop, a blank and the name
  // typed at 800 ms.
  for (int column = 29; column <= 34; ++column) {
    score_line.push_back(
        static_cast<char>(final_page_.cells[static_cast<std::size_t>(CellIndex(11, column))].code));
  }
  EXPECT_EQ(score_line, "1. ANN");
  ExpectWindowShows(RenderPage(font_, final_page_, BlinkPhaseAt(clock_.MonotonicNs())), 0);
}

TEST_F(WindowConsoleTest, TheFinalPageIsWhatTheWindowShows) {
  const ProgramEnd end = Run([](Console& console) {
    // The background is 4 but the border 0, so a window that filled its margin with the page's
    // background would differ.
    console.SetColour(15, 4, 0);
    console.ClearScreen();
    console.Locate(12, 30, 0);
    console.PrintLine("The end");
  });
  EXPECT_EQ(end.reason, EndReason::kNormal);
  ExpectWindowShows(RenderPage(font_, final_page_, BlinkPhaseAt(clock_.MonotonicNs())), 0);
}

TEST_F(WindowConsoleTest, CtrlCIsTheBreakKey) {
  // Due well inside the pause of ten seconds, which the break has to cut short.
  clock_.At(100 * kNanosPerMilli, [] { Press({SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, nullptr}); });
  // The closing prompt waits for a new key.
  clock_.At(2 * kNanosPerSecond, [] { Press({SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, " "}); });
  const ProgramEnd end = Run([](Console& console) {
    // Puts the cursor at the top left, so that the break message is found in the first seven cells
    // of the page.
    console.Locate(1, 1, 0);
    console.PauseSeconds(10);
  });
  EXPECT_EQ(end.reason, EndReason::kBreak);
  // The end comes soon after the key at 2 seconds; had the pause run its length, the clock would
  // be past 10.
  EXPECT_LT(clock_.MonotonicNs(), 3 * kNanosPerSecond);
  std::string row;
  for (int column = 1; column <= 7; ++column) {
    row.push_back(static_cast<char>(final_page_.cells[static_cast<std::size_t>(column - 1)].code));
  }
  EXPECT_EQ(row, "*Break*");
}

TEST_F(WindowConsoleTest, ClosingTheWindowEndsTheProgramAsAHangUpDoes) {
  // One pass for a program that pauses and one for a program that waits for a key, as the close
  // has to end both.
  for (const auto& wait : std::vector<std::function<void(Console&)>>{
           [](Console& console) { console.PauseSeconds(10); },
           [](Console& console) { console.ReadKeys(1); }}) {
    // The window of the pass before has been told to close, so this pass gets a fresh one.
    Open(PaceMode::kOff);
    const std::int64_t start = clock_.MonotonicNs();
    clock_.At(start + 300 * kNanosPerMilli, [] { CloseWindow(); });
    const ProgramEnd end = Run(wait);
    EXPECT_EQ(end.reason, EndReason::kSignal);
    EXPECT_EQ(end.signal_number, SIGHUP);
    EXPECT_LT(clock_.MonotonicNs() - start, kNanosPerSecond);
    // interrupts_ is shared by both passes: the hang-up is replaced by signal number 0, so that it
    // does not end the next program too.
    interrupts_.RequestTermination(0);
  }
}

TEST_F(WindowConsoleTest, KeepsThePcsOutputSpeedUnlessPacingIsOff) {
  for (const PaceMode pace : {PaceMode::kPc, PaceMode::kOff}) {
    Open(pace);
    // The clock runs on from one pace to the next, so the second pass does not begin at zero.
    const std::int64_t start = clock_.MonotonicNs();
    Run([](Console& console) {
      for (int row = 1; row <= 20; ++row) {
        console.Locate(row, 1, 0);
        console.PrintLine(std::string(40, 'x'));
      }
    });
    const std::int64_t elapsed = clock_.MonotonicNs() - start;
    if (pace == PaceMode::kPc) {
      // 20 rows of a Locate (0.12 ms) and a PrintLine of 40 cells (6.52 ms),
      // the first Locate with the first page (a row's worth, 12.92 ms), and
      // the cursor shown at the end (0.12 ms): 145.72 ms, less the last
      // debt of up to 4 ms.
      EXPECT_LE(elapsed, 145'720'000);
      // The sum above is 20 * 6.52 = 130.4 for the lines, 12.92 for the first Locate, 19 * 0.12 =
      // 2.28 for the others and 0.12 for the cursor. Less 4 ms of debt it gives this lower bound.
      EXPECT_GE(elapsed, 141'720'000);
    } else {
      // Exactly zero can be asked for, as the body has no waits and simulated time does not pass
      // by itself.
      EXPECT_EQ(elapsed, 0);
    }
  }
}

}  // namespace
}  // namespace hairylark
