// OpenSoundDevice and OpenWindow in a build with SDL2: both load the SDL2
// module (private/sdl_module.h) and ask it.

#include "private/sdl_module.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "hairylark/sound_device.h"
#include "hairylark/system.h"

namespace hairylark {

// Where the SDL2 module lies of the build tree or the install that the
// program was built against with HairyLark's CMake package, which compiles
// this into the program (console/cmake/sdl_module_place.cpp.in); a program
// built otherwise has none.
extern "C" [[gnu::weak]] const char* hairylark_sdl_module_place();

namespace {

namespace fs = std::filesystem;

// Whether the file lies in this build's tree as it was at configure time,
// symbolic links resolved.
bool InBuildTree(const fs::path& file) {
  const fs::path build_tree = HAIRYLARK_BUILD_TREE;
  const auto [tree_end, file_at] =
      std::mismatch(build_tree.begin(), build_tree.end(), file.begin(), file.end());
  return tree_end == build_tree.end() && file_at != file.end();
}

// Where the module may lie, in the order they are tried: where the install
// puts it, relative to the program's own file and to the console library's
// own file (a shared library); for a program or a shared library in the
// build tree, where the build made it; where the build tree or install the
// program was built against has it; and where this build installs it, for
// a program built elsewhere against the installed library. Never the
// current directory or a path from the environment, which could point a
// program that someone else runs at a library of one's choosing.
std::vector<fs::path> ModulePlaces() {
  const fs::path program = OwnProgramFile();
  if (program.empty()) {
    return {};
  }
  std::error_code error;
  std::vector<fs::path> places{program.parent_path() / HAIRYLARK_SDL_MODULE_FROM_PROGRAM};
  bool in_build_tree = InBuildTree(program);
  Dl_info library{};
  if (dladdr(reinterpret_cast<void*>(&OpenSoundDevice), &library) != 0 &&
      library.dli_fname != nullptr) {
    const fs::path library_file = fs::weakly_canonical(library.dli_fname, error);
    if (!error && library_file != program) {
      places.push_back(library_file.parent_path() / HAIRYLARK_SDL_MODULE_FROM_LIBRARY);
      in_build_tree = in_build_tree || InBuildTree(library_file);
    }
  }
  // Only a program or a library that lies in the build tree is given the
  // build's module: an installed program is not, whatever is later put in
  // the place where its build was.
  if (in_build_tree) {
    places.emplace_back(HAIRYLARK_SDL_MODULE_BUILD_DIR);
  }
  if (hairylark_sdl_module_place != nullptr) {
    places.emplace_back(hairylark_sdl_module_place());
  }
  places.emplace_back(HAIRYLARK_SDL_MODULE_INSTALLED_DIR);
  std::vector<fs::path> files;
  for (const fs::path& place : places) {
    const fs::path file = (place / HAIRYLARK_SDL_MODULE_FILE).lexically_normal();
    if (std::find(files.begin(), files.end(), file) == files.end()) {
      files.push_back(file);
    }
  }
  return files;
}

// The module, loaded for as long as the object lives. RTLD_NODELETE keeps
// its code mapped after that, as a library linked at start would stay: the
// objects it made, the threads SDL started and the exit handlers of the
// libraries beneath it outlive the handle.
class SdlModule {
 public:
  // The module of this build, or nullptr with the reason in `problem`.
  static std::unique_ptr<SdlModule> Load(std::string& problem) {
    const std::vector<fs::path> places = ModulePlaces();
    if (places.empty()) {
      problem = "the program's own file cannot be found in /proc/self/exe";
      return nullptr;
    }
    const auto place = std::find_if(places.begin(), places.end(), [](const fs::path& candidate) {
      std::error_code error;
      return fs::exists(candidate, error);
    });
    if (place == places.end()) {
      problem = "the SDL2 module " + places.front().string() + " is missing";
      for (auto other = places.begin() + 1; other != places.end(); ++other) {
        problem += (other == places.begin() + 1 ? " (nor is it in " : ", ") +
                   other->parent_path().string();
      }
      problem += places.size() > 1 ? ")" : "";
      return nullptr;
    }
    void* handle = dlopen(place->c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
      problem = "the SDL2 module cannot be loaded (" + std::string(dlerror()) + ")";
      return nullptr;
    }
    auto module = std::unique_ptr<SdlModule>(new SdlModule(handle));
    using EntryPoint = const SdlModuleEntries* (*)();
    const auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, kSdlModuleEntryPoint));
    module->entries_ = entry != nullptr ? entry() : nullptr;
    if (module->entries_ == nullptr) {
      problem = place->string() + " is not HairyLark's SDL2 module";
      return nullptr;
    }
    if (std::strcmp(module->entries_->build, HAIRYLARK_SDL_MODULE_BUILD) != 0) {
      problem = "the SDL2 module " + place->string() + " is from another build of HairyLark";
      return nullptr;
    }
    return module;
  }

  ~SdlModule() { dlclose(handle_); }
  SdlModule(const SdlModule&) = delete;
  SdlModule& operator=(const SdlModule&) = delete;

  const SdlModuleEntries& entries() const { return *entries_; }

 private:
  explicit SdlModule(void* handle) : handle_(handle) {}

  void* handle_;
  const SdlModuleEntries* entries_ = nullptr;
};

}  // namespace

std::unique_ptr<ToneOutput> OpenSoundDevice(std::string& problem) {
  // No sound device is no fault of the machine's: then nothing is said.
  const std::unique_ptr<SdlModule> module = SdlModule::Load(problem);
  return module ? module->entries().open_sound_device() : nullptr;
}

std::optional<WindowDevices> OpenWindow(std::string_view title, const Settings& settings,
                                        Clock& clock, Interrupts& interrupts,
                                        std::string& problem) {
  const std::unique_ptr<SdlModule> module = SdlModule::Load(problem);
  if (!module) {
    return std::nullopt;
  }
  if (module->entries().open_window == nullptr) {
    problem = "this build has no window display (it was built without zlib)";
    return std::nullopt;
  }
  return module->entries().open_window(title, settings, clock, interrupts, problem);
}

}  // namespace hairylark
