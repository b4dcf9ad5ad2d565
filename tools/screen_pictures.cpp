// Pictures of both programs for the README, made from the code: each
// program runs on simulated devices, in simulated time, and at chosen key
// waits the screen is rendered as the PC showed it and written as PNG.
//
//   screen_pictures [--board-dir DIR] [--scaled H,V,WIDTH,HEIGHT] OUTPUT_DIR
//
// FLIPSIE loads GAMEGRID.FIG from its working directory; --board-dir names
// the folder that holds it (the build's board/ folder). A page with
// blinking cells also gets NAME-blink.png, its two blink phases side by
// side. With --scaled each picture is written as a window or a page shows
// it drawn at H x V and shown at WIDTH x HEIGHT (page_scale.h), the
// blinking pages without their -blink pictures.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "board/board.h"
#include "hairylark/console.h"
#include "hairylark/font.h"
#include "hairylark/page_picture.h"
#include "hairylark/page_scale.h"
#include "hairylark/png.h"
#include "hairylark/simulated.h"
#include "show/show.h"

namespace hairylark {
namespace {

namespace fs = std::filesystem;

// One key the program is given, and the picture to take of the screen
// while the program waits for it (none when the name is empty).
struct Step {
  char key;
  const char* picture;
};

// The show: a key for each information page and one for the title page.
constexpr Step kShowSteps[] = {
    {' ', "show-page-1"}, {' ', "show-page-2"}, {' ', "show-page-3"},
    {' ', "show-page-4"}, {' ', "show-title"},
};

// The board: past the title page, a few pieces, then Q.
constexpr Step kBoardSteps[] = {
    {' ', "board-title"},
    {'C', ""},
    {'4', ""},
    {'E', ""},
    {'6', ""},
    {'H', ""},
    {'2', ""},
    {'L', ""},
    {'9', ""},
    {'A', ""},
    {'1', ""},
    {'F', ""},
    {'5', ""},
    {'J', ""},
    {'7', ""},
    {'Q', "board"},
};

class Pictures {
 public:
  Pictures(const Font& font, fs::path directory, std::optional<PageFit> fit)
      : font_(font), directory_(std::move(directory)), fit_(fit) {}

  bool Take(const Screen& screen, const std::string& name) {
    const PageContent page = PageContent::Of(screen);
    if (fit_) {
      return Write(ScaledPicture(RenderPage(font_, page), *fit_), name + ".png");
    }
    bool written = Write(RenderPage(font_, page), name + ".png");
    const bool blinks = std::any_of(page.cells.begin(), page.cells.end(),
                                    [](const ScreenCell& cell) { return cell.attribute >= 0x80; });
    if (blinks) {
      written = Write(RenderBothPhases(font_, page), name + "-blink.png") && written;
    }
    return written;
  }

 private:
  bool Write(const Picture& picture, const std::string& file) {
    const std::string path = (directory_ / file).string();
    std::string problem;
    if (!WritePng(picture, path, problem)) {
      std::fprintf(stderr, "screen_pictures: %s\n", problem.c_str());
      return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
  }

  const Font& font_;
  fs::path directory_;
  std::optional<PageFit> fit_;
};

// Gives the steps' keys one by one, each only when the program waits for
// it, and has the picture of a step taken at that moment.
class StepKeys : public KeySource {
 public:
  StepKeys(std::span<const Step> steps, std::function<void(const Step&)> waiting)
      : steps_(steps), waiting_(std::move(waiting)) {}

  KeyPoll WaitForKey(std::int64_t /*max_wait_ns*/) override {
    if (next_ == steps_.size()) {
      return KeyPoll{KeyPoll::Kind::kEndOfInput, 0};
    }
    const Step& step = steps_[next_++];
    waiting_(step);
    return KeyPoll{KeyPoll::Kind::kKey, static_cast<std::uint8_t>(step.key)};
  }
  void DiscardTypeAhead() override {}
  std::size_t Given() const { return next_; }

 private:
  std::span<const Step> steps_;
  std::function<void(const Step&)> waiting_;
  std::size_t next_ = 0;
};

const char* EndName(EndReason reason) {
  switch (reason) {
    case EndReason::kNormal:
      return "ended";
    case EndReason::kBreak:
      return "ended by a break";
    case EndReason::kFatalError:
      return "ended with a fatal error";
    case EndReason::kEndOfInput:
      return "ran out of keys";
    case EndReason::kSignal:
      return "was terminated";
  }
  return "ended";
}

// Runs one program and takes its pictures; false when one is missing.
bool Photograph(const char* module_name, const std::function<void(Console&)>& program,
                std::span<const Step> steps, Pictures& pictures) {
  SimulatedClock clock;
  Interrupts interrupts;
  HeadlessDisplay display;
  SilentOutput silence;
  TunePlayer tune(clock, silence, PlaybackTimer::kPlayerCalls);
  const Console* running = nullptr;
  bool written = true;
  StepKeys keys(steps, [&](const Step& step) {
    if (*step.picture != '\0') {
      written = pictures.Take(running->screen(), step.picture) && written;
    }
  });
  Console console(module_name, ConsoleDevices{display, keys, clock, interrupts, tune});
  running = &console;
  ProgramEnd end;
  try {
    program(console);
    console.EndProgram();
  } catch (const ProgramEnd& caught) {
    end = caught;
  }
  for (std::size_t step = keys.Given(); step < steps.size(); ++step) {
    if (*steps[step].picture != '\0') {
      std::fprintf(stderr, "screen_pictures: %s %s before the picture %s\n", module_name,
                   EndName(end.reason), steps[step].picture);
      written = false;
    }
  }
  return written;
}

int Usage() {
  std::fputs("usage: screen_pictures [--board-dir DIR] [--scaled H,V,WIDTH,HEIGHT] OUTPUT_DIR\n",
             stderr);
  return 2;
}

int Main(std::span<char*> arguments) {
  std::optional<fs::path> output;
  fs::path board_dir = ".";
  std::optional<PageFit> fit;
  for (std::size_t at = 1; at < arguments.size(); ++at) {
    const std::string_view argument = arguments[at];
    if (argument == "--board-dir" && at + 1 < arguments.size()) {
      board_dir = arguments[++at];
    } else if (argument == "--scaled" && at + 1 < arguments.size()) {
      PageFit scaled;
      if (std::sscanf(arguments[++at], "%d,%d,%d,%d", &scaled.horizontal, &scaled.vertical,
                      &scaled.width, &scaled.height) != 4 ||
          scaled.horizontal < 1 || scaled.vertical < 1 || scaled.width < 1 || scaled.height < 1) {
        return Usage();
      }
      fit = scaled;
    } else if (!argument.starts_with("-") && !output) {
      output = argument;
    } else {
      return Usage();
    }
  }
  if (!output) {
    return Usage();
  }
  std::string problem;
  const std::optional<Font> font = LoadPcFont(problem);
  if (!font) {
    std::fprintf(stderr, "screen_pictures: no PC font (%s); install console-data or unifont\n",
                 problem.c_str());
    return 1;
  }
  std::error_code error;
  fs::create_directories(*output, error);
  Pictures pictures(*font, fs::absolute(*output), fit);
  bool complete = Photograph("HAIRYLAR", show::RunShow, kShowSteps, pictures);
  fs::current_path(board_dir, error);
  if (error) {
    std::fprintf(stderr, "screen_pictures: %s: %s\n", board_dir.c_str(), error.message().c_str());
    return 1;
  }
  complete = Photograph("FLIPSIE", board::RunBoard, kBoardSteps, pictures) && complete;
  return complete ? 0 : 1;
}

}  // namespace
}  // namespace hairylark

int main(int argc, char** argv) {
  return hairylark::Main(std::span<char*>(argv, static_cast<std::size_t>(argc)));
}
