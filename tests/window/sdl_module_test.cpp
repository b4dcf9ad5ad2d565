// The SDL2 module as the programs find it: beside an installed program and
// in the build tree; and a program whose module is missing, is no library,
// lacks libSDL2 or comes from another build, which runs on in silence and
// whose window falls back to the terminal with one line, as its first
// sound does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "tests/e2e/programs.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/installed_programs.h"

namespace hairylark::testing {
namespace {

namespace fs = std::filesystem;

// The programs' installed module, as a program sees it from its own file,
// symbolic links resolved.
fs::path InstalledModule(const InstalledPrograms& programs) {
  return fs::weakly_canonical(programs.prefix() / HAIRYLARK_SDL_MODULE_DIR /
                              HAIRYLARK_SDL_MODULE_FILE);
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Outcome {
  int exit_status = -1;
  std::string errors;  // standard error
  bool sound_device_opened = false;
};

// FLIPSIE to its board and its end by Q. SDL's disk driver stands for the
// sound device: it creates its file when the device opens.
Outcome RunFlipsie(const std::string& program, const std::string& directory,
                   std::map<std::string, std::string> environment, const InstalledPrograms& files) {
  const std::string errors = files.File("errors.txt");
  const std::string sound = files.File("sound.raw");
  fs::remove(sound);
  environment["HAIRYLARK_AUDIO"] = "auto";
  environment["SDL_AUDIODRIVER"] = "disk";
  environment["SDL_DISKAUDIOFILE"] = sound;
  TmuxSession::Options options;
  options.environment = environment;
  options.working_directory = directory;
  TmuxSession session(ShellQuote(program) + " 2>" + ShellQuote(errors), options);
  Outcome outcome;
  EXPECT_TRUE(session.WaitForText("Press Any Key . . .")) << session.Capture();
  session.Type("x");
  EXPECT_TRUE(session.WaitForText("HAIRYLARK SOFTWARE:  FLIPSIE")) << session.Capture();
  session.Type("q");
  outcome.exit_status = session.WaitForExit();
  EXPECT_EQ(session.TerminalModesAfter(), session.TerminalModesBefore());
  outcome.errors = ReadTextFile(errors);
  // The program waits for the device's opening before it ends.
  outcome.sound_device_opened = fs::exists(sound);
  return outcome;
}

class SdlModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux is not installed";
    }
    ASSERT_TRUE(programs_.installed());
    ASSERT_TRUE(fs::exists(InstalledModule(programs_)));
  }

  InstalledPrograms programs_{"sdl-module"};
};

TEST_F(SdlModuleTest, AProgramFindsItsModuleInstalledBesideItAndInTheBuildTree) {
  const struct {
    const char* where;
    std::string program;
    std::string directory;
  } cases[] = {
      {"installed", programs_.Flipsie(), programs_.DataDirectory()},
      {"build tree", FLIPSIE_PATH, fs::path(FLIPSIE_PATH).parent_path().string()},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunFlipsie(c.program, c.directory, {}, programs_);
    EXPECT_EQ(outcome.exit_status, 0) << c.where;
    EXPECT_EQ(outcome.errors, "") << c.where;
    EXPECT_TRUE(outcome.sound_device_opened) << c.where;
  }
}

TEST_F(SdlModuleTest, WithoutAWorkingModuleTheSoundIsSilentAndTheWindowSaysWhyInOneLine) {
  const fs::path module = InstalledModule(programs_);
  const std::string real_module = ReadBytes(module);
  // The module with another name for libSDL2, as on a machine without it.
  std::string without_sdl = real_module;
  int renamed = 0;
  for (std::size_t at = without_sdl.find("libSDL2"); at != std::string::npos;
       at = without_sdl.find("libSDL2", at)) {
    without_sdl.replace(at, 7, "libSDLx");
    ++renamed;
  }
  ASSERT_GT(renamed, 0) << "the module does not name libSDL2";

  const struct {
    const char* name;
    bool present;
    std::string contents;
    std::string problem;  // in the window's line
  } cases[] = {
      {"missing", false, "", "the SDL2 module " + module.string() + " is missing"},
      {"not a library", true, std::string(4096, 'x'), "the SDL2 module cannot be loaded ("},
      {"no libSDL2", true, without_sdl,
       "the SDL2 module cannot be loaded (libSDLx-2.0.so.0: cannot open shared object file"},
      {"another build", true, ReadBytes(STALE_SDL_MODULE_PATH),
       "the SDL2 module " + module.string() + " is from another build of HairyLark"},
  };
  for (const auto& c : cases) {
    fs::remove(module);
    if (c.present) {
      WriteBytes(module, c.contents);
    }
    const Outcome silent =
        RunFlipsie(programs_.Flipsie(), programs_.DataDirectory(), {}, programs_);
    EXPECT_EQ(silent.exit_status, 0) << c.name;
    EXPECT_EQ(silent.errors, "") << c.name;
    EXPECT_FALSE(silent.sound_device_opened) << c.name;

    // Under SDL's dummy video driver a window would open where the module
    // loads, and the page would not come to the terminal.
    const Outcome window =
        RunFlipsie(programs_.Flipsie(), programs_.DataDirectory(),
                   {{"HAIRYLARK_DISPLAY", "window"}, {"SDL_VIDEODRIVER", "dummy"}}, programs_);
    EXPECT_EQ(window.exit_status, 0) << c.name;
    EXPECT_FALSE(window.sound_device_opened) << c.name;
    const std::string& line = window.errors;
    EXPECT_EQ(line.rfind("HAIRYLARK_DISPLAY=window: " + c.problem, 0), 0U)
        << c.name << ": " << line;
    EXPECT_NE(line.find("; using the terminal\n"), std::string::npos) << c.name << ": " << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << c.name << ", one line: " << line;
  }
  // And back: the real module opens the device again.
  WriteBytes(module, real_module);
  EXPECT_TRUE(RunFlipsie(programs_.Flipsie(), programs_.DataDirectory(), {}, programs_)
                  .sound_device_opened);
}

// HAIRYLAR, installed without its module, through its pages to the title
// page, where its tune begins; standard error to a file or to the terminal
// the page is drawn on.
TEST_F(SdlModuleTest, WithoutTheModuleTheFirstSoundSaysSoInOneLine) {
  const fs::path module = InstalledModule(programs_);
  const std::string real_module = ReadBytes(module);
  fs::remove(module);
  const std::string said_start =
      "HAIRYLARK_AUDIO=auto: the SDL2 module " + module.string() + " is missing";
  TmuxSession::Options options;
  options.environment = {{"HAIRYLARK_PACE", "off"}, {"HAIRYLARK_BLINK", "terminal"}};
  const auto through_the_pages = [](TmuxSession& session) {
    for (const char* page : kShowPageTexts) {
      ASSERT_TRUE(session.WaitForText(page)) << session.Capture();
      session.Type(" ");
    }
    // The motto's sign is drawn just before the tune begins.
    ASSERT_TRUE(session.WaitForText(kShowMotto)) << session.Capture();
  };

  // To a file, at once: the program is still at its title page.
  const std::string errors = programs_.File("errors.txt");
  {
    TmuxSession session(ShellQuote(programs_.Hairylar()) + " 2>" + ShellQuote(errors), options);
    ASSERT_TRUE(session.WaitForText(kShowPageTexts[0]));
    EXPECT_EQ(ReadTextFile(errors), "") << "nothing before the first sound";
    through_the_pages(session);
    EXPECT_TRUE(
        session.WaitUntil([&](const std::string&) { return !ReadTextFile(errors).empty(); }));
    const std::string said = ReadTextFile(errors);
    EXPECT_EQ(said.rfind(said_start, 0), 0U) << said;
    EXPECT_EQ(said.find("; the tune plays in silence\n"), said.size() - 28) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    EXPECT_FALSE(session.Exited());
    session.Press("C-c");  // the break key, to the end sooner
    EXPECT_EQ(session.TypeUntilExit(" "), 0);
    EXPECT_EQ(ReadTextFile(errors), said) << "said once";
  }
  // To the terminal: not over the page, but once the terminal is given back.
  {
    TmuxSession session(ShellQuote(programs_.Hairylar()), options);
    through_the_pages(session);
    // The tune's first sounds are queued a moment after the motto shows.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(session.Capture().find("HAIRYLARK_AUDIO"), std::string::npos) << session.Capture();
    session.Press("C-c");
    EXPECT_EQ(session.TypeUntilExit(" "), 0);
    EXPECT_NE(session.CaptureWithHistory(5).find(said_start.substr(0, 60)), std::string::npos)
        << session.CaptureWithHistory(5);
  }
  WriteBytes(module, real_module);
}

}  // namespace
}  // namespace hairylark::testing
