#pragma once
// The page around the program: the calls this layer makes into the page's
// script (web/page/run.js), which receives them as the methods of the Run
// object it hands the program's module. page_bridge.cpp is the only file
// that knows they are JavaScript.
//
// Frames are sample frames of the page's audio clock; they pass as doubles,
// which hold them exactly.

#include <cstdint>

namespace hairylark::page {

// The picture the page's canvas shows, width x height RGBA pixels; the
// buffer stays where it is for the display's lifetime. `glyphs` are the
// 256 Unicode characters the CP437 codes show as, for the screen's text.
void Attach(const std::uint8_t* rgba, int width, int height, const char32_t* glyphs);
// Copies a rectangle of the picture to the canvas.
void Draw(int x, int y, int width, int height);
// The 4000 bytes of the cells (code, attribute) and the cursor, for the
// page's scripting interface.
void ShowScreen(const std::uint8_t* cells, int cursor_row, int cursor_column, bool cursor_visible);
// The program starts to wait for a key.
void AwaitsKey();

// What TakeKey gives besides a character: a key without one as
// kWithoutCharacter + the KeyModifier held * 256 + the key's plain PC scan
// code (0: a key the PC did not have); Alt with a character's key as
// kAltWithCharacter + the character.
inline constexpr int kWithoutCharacter = 0x110000;
inline constexpr int kAltWithCharacter = 0x200000;

// The next key typed: the character it types (the control characters for
// Enter, Tab, Backspace and Esc), or one of the forms above; -1 when none
// waits.
int TakeKey();
// Whether the break key was pressed since the last call.
bool TakeBreak();
void DiscardKeys();
// Yields to the browser until a key comes, the page lets the program go,
// or the time has passed (a negative time: no limit).
void WaitForInput(double milliseconds);
// Whether the page has let the program go (it runs the program anew).
bool Released();

// How the program ended: "normal", "break" or "fatal"; or why it failed.
void Ended(const char* kind);
void Failed(const char* what);

// The local time of day in milliseconds since midnight.
double TimeOfDayMs();

// The audio clock's sample rate; 0 while the page has no audio.
double AudioRate();
// How long after now a sound handed to the audio can be heard at the
// earliest: its latency, and the time it takes to wake when suspended.
double AudioLeadMs();
// A sound of the run that starts at run_start_ms on the page's clock
// (performance.now()), from one sample frame to another counted from the
// run's start (frequency 0: silence): the page plays it so that it is
// heard then. And silence from a moment on: what was scheduled after it
// is cancelled.
void AudioSound(double run_start_ms, double start_frame, double end_frame, int frequency_hz);
void AudioSilence(double from_ms);

}  // namespace hairylark::page
