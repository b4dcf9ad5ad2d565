/*
 * Reads a board picture into the console's cell buffer, trying the current directory first and the
 * data directory second. Load also keeps the name, the directory and whether both places lacked
 * the file; NowhereMessage words its report from these, so it needs an earlier Load.
 */
#include "board/board_picture_search.h"

#include <unistd.h>

#include <climits>

#include "hairylark/system.h"

namespace hairylark::board {

std::filesystem::path InstalledDataDirectory() {
  const std::filesystem::path program = OwnProgramFile();
  if (program.empty()) {
    return {};
  }
  // Folds ".." by text alone, without touching the disk: /usr/bin joined with ../share becomes
  // /usr/share.
  return (program.parent_path() / HAIRYLARK_DATA_FROM_PROGRAM).lexically_normal();
}

std::optional<LoadFailure> BoardPictureSearch::Load(Console& console, std::string_view file_name) {
  file_name_ = std::string(file_name);
  // getcwd rather than std::filesystem::current_path, whose error
  // machinery is a twentieth of the board's page.
  char current[PATH_MAX];
  // Kept for the message only; if getcwd fails it stays empty and the search still runs.
  current_directory_ = getcwd(current, sizeof current) != nullptr ? current : "";

  // The name alone is resolved against the current directory at this
  // moment, as the PC resolved it.
  const ScreenImageRead here = ReadScreenImage(file_name_, IntoCellBuffer(console));
  found_nowhere_ = false;
  // Only absence leads on to the second place: a file that is here but fails to load is reported,
  // not hidden by an installed copy.
  if (!here.no_such_file) {
    return here.failure;
  }
  if (!data_directory_.empty()) {
    const ScreenImageRead installed =
        ReadScreenImage((data_directory_ / file_name_).string(), IntoCellBuffer(console));
    if (!installed.no_such_file) {
      return installed.failure;
    }
  }
  found_nowhere_ = true;
  // With both places empty, the caller gets the first attempt's failure.
  return here.failure;
}

std::string BoardPictureSearch::NowhereMessage(std::string_view program_name) const {
  const std::string current = current_directory_.empty()
                                  ? std::string("the current directory")
                                  : "the current directory (" + Printable(current_directory_) + ")";
  std::string line = std::string(program_name) + ": " + Printable(file_name_);
  if (data_directory_.empty()) {
    line += " is not in " + current + ", and the program's own data directory is unknown";
  } else {
    line += " is neither in " + current + " nor in " + Printable(data_directory_.string());
  }
  return line + "\n";
}

}  // namespace hairylark::board
