// RunProgram in a browser: the page is the console (its canvas, its
// keyboard, its audio), the program's waits yield to the browser, and the
// tune plays on the program's own waits with its sounds scheduled ahead on
// the audio clock. The page put the settings of its address into the
// environment (web/page/run.js).

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "hairylark/page_font.h"
#include "hairylark/program.h"
#include "hairylark/settings.h"
#include "hairylark/tune_player.h"
#include "hairylark/web_audio.h"
#include "hairylark/web_clock.h"
#include "hairylark/web_page.h"

namespace hairylark {

namespace {

std::unique_ptr<ToneOutput> OpenToneOutput(const Settings& settings) {
  if (settings.audio == AudioMode::kOff) {
    return std::make_unique<SilentOutput>();
  }
  return std::make_unique<WebAudioOutput>();
}

const char* LookUp(const char* name) { return std::getenv(name); }

}  // namespace

// A page has no window of its own to open: the options are a native
// command line's (the page's HandleCommandLine takes none).
int RunProgram(std::string_view module_name, const RunOptions& /*options*/,
               const std::function<void(Console&)>& body) {
  std::string warnings;
  const Settings settings = ReadSettings(LookUp, warnings);
  std::fputs(warnings.c_str(), stderr);
  try {
    WebClock clock;
    Interrupts interrupts;
    WebPage page(PageFont(), settings, clock, interrupts);
    const std::unique_ptr<ToneOutput> tone_output = OpenToneOutput(settings);
    TunePlayer tune(clock, *tone_output, PlaybackTimer::kPlayerCalls);
    Console console(module_name, ConsoleDevices{page, page, clock, interrupts, tune});
    page.Ended(RunToEnd(console, body).reason);
    page.HoldFinalPage(console.screen());
  } catch (const std::exception& error) {
    const std::string what = std::string(module_name) + ": " + error.what();
    std::fprintf(stderr, "%s\n", what.c_str());
    ReportFailureToPage(what);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}

}  // namespace hairylark
