#include "hairylark/program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "hairylark/page_text_display.h"
#include "hairylark/settings.h"
#include "hairylark/signals.h"
#include "hairylark/sound_device.h"
#include "hairylark/sound_device_opening.h"
#include "hairylark/system.h"
#include "hairylark/terminal.h"
#include "hairylark/tone_output.h"
#include "hairylark/tune_player.h"
#include "hairylark/wav_output.h"
#include "hairylark/window.h"

namespace hairylark {

namespace {

// Standard output redirected: nothing is drawn.
class NoDisplay : public Display {
 public:
  void Show(const Screen& /*screen*/, const ScreenChanges& /*changes*/) override {}
};

// A standard stream closed at start would be taken by the next file the
// program opens (the WAV file, the screen image), and the program's output
// would go into that file: each closed one gets /dev/null instead.
void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
}

// Whether standard error is the terminal the page is drawn on.
bool ErrorsGoToTheOutputTerminal() {
  struct stat output {};
  struct stat errors {};
  return isatty(STDERR_FILENO) == 1 && fstat(STDOUT_FILENO, &output) == 0 &&
         fstat(STDERR_FILENO, &errors) == 0 && output.st_rdev == errors.st_rdev;
}

// How long the messages of the start stay on the terminal the page is
// drawn on before the first page covers them.
constexpr std::int64_t kStartMessagesReadingNs = kNanosPerSecond;

// The messages of the start (a bad setting, no WAV file, no window), held
// until the program knows where its page goes, then printed before the
// first page. On the terminal the page is drawn on they stay for a second
// first, so that they can be read before the page covers them.
class StartMessages {
 public:
  StartMessages() = default;
  ~StartMessages() { Flush(); }
  StartMessages(const StartMessages&) = delete;
  StartMessages& operator=(const StartMessages&) = delete;

  void Add(std::string_view text) {
    text_ += text;
    if (!held_) {
      Flush();
    }
  }
  // Prints what there is; true when there was something.
  bool Flush() {
    const bool any = !text_.empty();
    std::fputs(text_.c_str(), stderr);
    text_.clear();
    held_ = false;
    return any;
  }

 private:
  std::string text_;
  bool held_ = true;  // until the program knows where its page goes
};

// What the program has to say while it runs (no sound where sound was
// wanted): printed at once, or, while its page is drawn on the terminal
// that standard error goes to, where a line would tear the page, once the
// terminal has been given back. Said from the program's thread or from
// playback's.
class RunMessages {
 public:
  RunMessages() = default;
  ~RunMessages() { Flush(); }
  RunMessages(const RunMessages&) = delete;
  RunMessages& operator=(const RunMessages&) = delete;

  void HoldWhileThePageIsOnTheTerminal(bool hold) {
    const std::lock_guard lock(mutex_);
    held_ = hold;
  }
  void Say(const std::string& text) {
    const std::lock_guard lock(mutex_);
    if (held_) {
      text_ += text;
    } else {
      std::fputs(text.c_str(), stderr);
    }
  }
  // Prints what was held: the terminal has been given back.
  void Flush() {
    const std::lock_guard lock(mutex_);
    std::fputs(text_.c_str(), stderr);
    text_.clear();
    held_ = false;
  }

 private:
  std::mutex mutex_;
  std::string text_;
  bool held_ = false;
};

// A pause on the real clock that a termination request cuts short.
void PauseForReading(Clock& clock, const Interrupts& interrupts, std::int64_t duration_ns) {
  const std::int64_t deadline = clock.MonotonicNs() + duration_ns;
  while (clock.MonotonicNs() < deadline && interrupts.TerminationSignal() == 0) {
    clock.SleepUntil(deadline);
  }
}

// The sound device, or silence: where the SDL2 module is missing the first
// sound says so in one line; no sound device quietly means silence.
std::unique_ptr<ToneOutput> SoundDeviceOrSilence(RunMessages& said) {
  std::string problem;
  if (std::unique_ptr<ToneOutput> device = OpenSoundDevice(problem)) {
    return device;
  }
  if (problem.empty()) {
    return nullptr;
  }
  return std::make_unique<ExplainedSilence>(
      "HAIRYLARK_AUDIO=auto: " + problem + "; the tune plays in silence\n",
      [&said](const std::string& why) { said.Say(why); });
}

// The output HAIRYLARK_AUDIO asks for. When it cannot be had, a WAV file
// that cannot be written says why in the start's messages, a missing SDL2
// module at the first sound; no sound device quietly means silence. The
// timing is the same either way.
std::unique_ptr<ToneOutput> OpenToneOutput(const Settings& settings, StartMessages& messages,
                                           RunMessages& said) {
  switch (settings.audio) {
    case AudioMode::kOff:
      break;
    case AudioMode::kAuto:
      // The sound device opens beside the terminal's first page, which need
      // not wait for it. Not beside a window: SDL starts one part at a time.
      if (settings.display == DisplayMode::kTerminal) {
        return std::make_unique<BackgroundOpenedOutput>(
            [&said] { return SoundDeviceOrSilence(said); });
      }
      if (std::unique_ptr<ToneOutput> device = SoundDeviceOrSilence(said)) {
        return device;
      }
      break;
    case AudioMode::kWav: {
      std::string error;
      if (std::unique_ptr<ToneOutput> wav = WavOutput::Create(settings.wav_path, error)) {
        return wav;
      }
      messages.Add("HAIRYLARK_AUDIO: cannot write \"" + settings.wav_path + "\" (" + error +
                   "); the tune plays in silence\n");
      break;
    }
  }
  return std::make_unique<SilentOutput>();
}

// Everything one run needs, in the order it must be built and torn down:
// the terminal gives the screen and its modes back when it goes.
struct Machine {
  // `window_asked_by` names what asked for the window, for the message when
  // there is none.
  Machine(std::string_view module_name, const Settings& settings, std::string_view window_asked_by,
          StartMessages& messages, RunMessages& said)
      : output_is_console(isatty(STDOUT_FILENO) == 1),
        input_is_console(isatty(STDIN_FILENO) == 1),
        routing(interrupts),
        tone_output(OpenToneOutput(settings, messages, said)),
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
        messages.Flush();
        return;
      }
      messages.Add(std::string(window_asked_by) + ": " + problem + "; using the terminal\n");
    }
    // A terminal that cannot place its cursor gets the page as text.
    const bool page_as_text = output_is_console && settings.dumb_terminal;
    const bool draws_on_terminal = output_is_console && !page_as_text;
    const bool errors_tear_the_page = draws_on_terminal && ErrorsGoToTheOutputTerminal();
    if (messages.Flush() && errors_tear_the_page) {
      PauseForReading(clock, interrupts, kStartMessagesReadingNs);
    }
    said.HoldWhileThePageIsOnTheTerminal(errors_tear_the_page);
    if (draws_on_terminal || input_is_console) {
      terminal =
          std::make_unique<Terminal>(input_is_console ? STDIN_FILENO : -1,
                                     draws_on_terminal ? STDOUT_FILENO : -1, clock, settings);
    }
    if (draws_on_terminal) {
      display = terminal->DisplayOnOutput();
    } else if (page_as_text) {
      page_text_output = std::make_unique<FdOutput>(STDOUT_FILENO);
      page_text_display = std::make_unique<PageTextDisplay>(*page_text_output, settings.charset);
      display = page_text_display.get();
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
  std::unique_ptr<OutputStream> page_text_output;
  std::unique_ptr<Display> page_text_display;
  std::unique_ptr<FdKeys> redirected_keys;
  std::unique_ptr<OutputStream> redirected_output;
  Display* display = &no_display;
  KeySource* keys = nullptr;
};

}  // namespace

int RunProgram(std::string_view module_name, const RunOptions& options,
               const std::function<void(Console&)>& body) {
  OpenClosedStandardStreams();
  StartMessages messages;
  std::string warnings;
  // --window stands for HAIRYLARK_DISPLAY=window: the command line has the
  // last word over the environment.
  const Environment environment = [&options](const char* name) -> const char* {
    if (options.window && std::string_view(name) == "HAIRYLARK_DISPLAY") {
      return "window";
    }
    return std::getenv(name);
  };
  const Settings settings = ReadSettings(environment, warnings);
  messages.Add(warnings);

  RunMessages said;
  ProgramEnd end;
  try {
    Machine machine(module_name, settings, options.window ? "--window" : "HAIRYLARK_DISPLAY=window",
                    messages, said);
    Console console(module_name,
                    ConsoleDevices{*machine.display, *machine.keys, machine.clock,
                                   machine.interrupts, machine.tune,
                                   machine.redirected_output.get(), machine.input_is_console});
    end = RunToEnd(console, body);
    if (end.reason != EndReason::kSignal) {
      machine.display->HoldFinalPage(console.screen());
    }
  } catch (const std::exception& error) {
    messages.Flush();
    said.Flush();
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(module_name.size()), module_name.data(),
                 error.what());
    return EXIT_FAILURE;
  }
  messages.Flush();
  said.Flush();
  if (end.reason == EndReason::kSignal) {
    DieBySignal(end.signal_number);
  }
  return EXIT_SUCCESS;
}

}  // namespace hairylark
