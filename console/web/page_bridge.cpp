// The page's side of private/page_bridge.h: each call goes to the method of
// the same meaning on the Run object the page's script handed the module
// (web/page/run.js). The JavaScript here must not destructure: emcc's
// optimiser mangles it.

#include "private/page_bridge.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, hairylark_page_attach,
      (const std::uint8_t* rgba, int width, int height, const char32_t* glyphs), {
  Module["page"]["attach"](HEAPU8, rgba, width, height, HEAPU32.subarray(glyphs >> 2, (glyphs >> 2) + 256));
});
EM_JS(void, hairylark_page_draw, (int x, int y, int width, int height), {
  Module["page"]["draw"](x, y, width, height);
});
// The subarray is a view of the module's memory, not a copy: 4000 bytes, two for each of 2000
// cells, which change when the program writes to them.
EM_JS(void, hairylark_page_screen, (const std::uint8_t* cells, int row, int column, int visible), {
  Module["page"]["screen"](HEAPU8.subarray(cells, cells + 4000), row, column, visible !== 0);
});
EM_JS(void, hairylark_page_awaits_key, (), {
  Module["page"]["awaitsKey"]();
});
EM_JS(int, hairylark_page_take_key, (), {
  return Module["page"]["takeKey"]();
});
EM_JS(int, hairylark_page_take_break, (), {
  return Module["page"]["takeBreak"]() ? 1 : 0;
});
EM_JS(void, hairylark_page_discard_keys, (), {
  Module["page"]["discardKeys"]();
});
// The C++ stack is suspended here until the promise settles, and the browser handles its events
// meanwhile. The EM_JS calls return without giving it a turn.
EM_ASYNC_JS(void, hairylark_page_wait_for_input, (double milliseconds), {
  await Module["page"]["waitForInput"](milliseconds);
});
EM_JS(int, hairylark_page_released, (), {
  return Module["page"]["released"]() ? 1 : 0;
});
// UTF8ToString copies the text up to its terminating null, so the pointer need only be valid
// during the call.
EM_JS(void, hairylark_page_ended, (const char* kind), {
  Module["page"]["ended"](UTF8ToString(kind));
});
EM_JS(void, hairylark_page_failed, (const char* what), {
  Module["page"]["failed"](UTF8ToString(what));
});
// A reading of the local wall clock, not elapsed time: 01:02:03.004 gives ((1 * 60 + 2) * 60 + 3)
// * 1000 + 4 = 3723004.
EM_JS(double, hairylark_page_time_of_day_ms, (), {
  var now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 +
         now.getMilliseconds();
});
EM_JS(double, hairylark_audio_rate, (), {
  return Module["page"]["audioRate"]();
});
EM_JS(double, hairylark_audio_lead_ms, (), {
  return Module["page"]["audioLeadMs"]();
});
// The frames are doubles because an int would run out: at 48000 frames a second, 2^31 is reached
// after about 12.4 hours.
EM_JS(void, hairylark_audio_sound,
      (double run_start_ms, double start_frame, double end_frame, int frequency_hz), {
  Module["page"]["sound"](run_start_ms, start_frame, end_frame, frequency_hz);
});
EM_JS(void, hairylark_audio_silence, (double from_ms), {
  Module["page"]["silence"](from_ms);
});
// clang-format on

}  // namespace

namespace hairylark::page {

// The pointers reach the script as byte addresses. `glyphs` must be aligned to 4 bytes, as its
// address is divided by 4 to index HEAPU32: address 4096 gives elements 1024 to 1279.
void Attach(const std::uint8_t* rgba, int width, int height, const char32_t* glyphs) {
  hairylark_page_attach(rgba, width, height, glyphs);
}
void Draw(int x, int y, int width, int height) { hairylark_page_draw(x, y, width, height); }
void ShowScreen(const std::uint8_t* cells, int cursor_row, int cursor_column, bool cursor_visible) {
  // The flag crosses as 1 or 0, and the script's `visible !== 0` makes it a boolean again.
  hairylark_page_screen(cells, cursor_row, cursor_column, cursor_visible ? 1 : 0);
}
void AwaitsKey() { hairylark_page_awaits_key(); }
int TakeKey() { return hairylark_page_take_key(); }
bool TakeBreak() { return hairylark_page_take_break() != 0; }
void DiscardKeys() { hairylark_page_discard_keys(); }
// Returns only when the wait is over, so state the page's events can change must be read again
// afterwards.
void WaitForInput(double milliseconds) { hairylark_page_wait_for_input(milliseconds); }
bool Released() { return hairylark_page_released() != 0; }
void Ended(const char* kind) { hairylark_page_ended(kind); }
void Failed(const char* what) { hairylark_page_failed(what); }
double TimeOfDayMs() { return hairylark_page_time_of_day_ms(); }
double AudioRate() { return hairylark_audio_rate(); }
double AudioLeadMs() { return hairylark_audio_lead_ms(); }
void AudioSound(double run_start_ms, double start_frame, double end_frame, int frequency_hz) {
  hairylark_audio_sound(run_start_ms, start_frame, end_frame, frequency_hz);
}
void AudioSilence(double from_ms) { hairylark_audio_silence(from_ms); }

}  // namespace hairylark::page
