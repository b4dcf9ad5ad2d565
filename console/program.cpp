#include "console/program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "console/settings.h"
#include "console/signals.h"
#include "console/sound_device_opening.h"
#include "console/system.h"
#include "console/terminal.h"
#include "console/tone_output.h"
#include "console/window.h"

namespace hairylark {

namespace {

// Standard output redirected: nothing is drawn.
class NoDisplay : public Display {
 public:
  void Show(const Screen& /*screen*/, const ScreenChanges& /*changes*/) override {}
};

// Before the terminal is taken, so that a reason for silence can be read.
std::unique_ptr<ToneOutput> OpenToneOutputTellingWhy(const Settings& settings) {
  // The sound device opens beside the terminal's first page, which need not
  // wait for it. Not beside a window: SDL starts one part at a time.
  if (settings.audio == AudioMode::kAuto && settings.display == DisplayMode::kTerminal) {
    return std::make_unique<BackgroundOpenedOutput>(OpenSoundDevice);
  }
  std::string warnings;
  std::unique_ptr<ToneOutput> output = OpenToneOutput(settings, warnings);
  std::fputs(warnings.c_str(), stderr);
  return output;
}

// Everything one run needs, in the order it must be built and torn down:
// the terminal gives the screen and its modes back when it goes.
struct Machine {
  Machine(std::string_view module_name, const Settings& settings)
      : output_is_console(isatty(STDOUT_FILENO) == 1),
        input_is_console(isatty(STDIN_FILENO) == 1),
        routing(interrupts),
        tone_output(OpenToneOutputTellingWhy(settings)),
        tune(clock, *tone_output, PlaybackTimer::kOwnThread) {
    // The window, when asked for and possible, is the console: its page
    // and its keyboard, whatever standard input and output are.
    if (settings.display == DisplayMode::kWindow) {
      std::string problem;
      if (auto window = OpenWindow(module_name, settings, clock, interrupts, problem)) {
        window_display = std::move(window->display);
        window_keys = std::move(window->keys);
        display = window_display.get();
        keys = window_keys.get();
        output_is_console = true;
        input_is_console = true;
        return;
      }
      std::fprintf(stderr, "HAIRYLARK_DISPLAY=window: %s; using the terminal\n", problem.c_str());
    }
    if (output_is_console || input_is_console) {
      terminal = std::make_unique<Terminal>(input_is_console ? STDIN_FILENO : -1,
                                            output_is_console ? STDOUT_FILENO : -1, clock,
                                            settings);
    }
    if (output_is_console) {
      display = terminal->DisplayOnOutput();
    } else {
      redirected_output = std::make_unique<FdOutput>(STDOUT_FILENO);
    }
    if (input_is_console) {
      keys = terminal->KeysOnInput();
    } else {
      redirected_keys = std::make_unique<FdKeys>(STDIN_FILENO);
      keys = redirected_keys.get();
    }
  }

  bool output_is_console;
  bool input_is_console;
  Interrupts interrupts;
  SignalRouting routing;
  SystemClock clock;
  std::unique_ptr<ToneOutput> tone_output;
  TunePlayer tune;
  NoDisplay no_display;
  std::unique_ptr<Display> window_display;
  std::unique_ptr<KeySource> window_keys;
  std::unique_ptr<Terminal> terminal;
  std::unique_ptr<FdKeys> redirected_keys;
  std::unique_ptr<OutputStream> redirected_output;
  Display* display = &no_display;
  KeySource* keys = nullptr;
};

const char* LookUp(const char* name) { return std::getenv(name); }

}  // namespace

int RunProgram(std::string_view module_name, const std::function<void(Console&)>& body) {
  std::string warnings;
  const Settings settings = ReadSettings(LookUp, warnings);
  if (!warnings.empty()) {
    std::fputs(warnings.c_str(), stderr);
  }

  ProgramEnd end;
  try {
    Machine machine(module_name, settings);
    Console console(module_name,
                    ConsoleDevices{*machine.display, *machine.keys, machine.clock,
                                   machine.interrupts, machine.tune,
                                   machine.redirected_output.get(), machine.input_is_console});
    try {
      body(console);
      console.EndProgram();
    } catch (const ProgramEnd& caught) {
      end = caught;
    }
    if (end.reason != EndReason::kSignal) {
      machine.display->HoldFinalPage(console.screen());
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(module_name.size()), module_name.data(),
                 error.what());
    return EXIT_FAILURE;
  }
  if (end.reason == EndReason::kSignal) {
    DieBySignal(end.signal_number);
  }
  return EXIT_SUCCESS;
}

}  // namespace hairylark
