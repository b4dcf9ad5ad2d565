#pragma once
// Where FLIPSIE finds its board picture, GAMEGRID.FIG: in the current
// directory first, as on the PC, so that a board of one's own there always
// wins; where the current directory has none, in the data directory of the
// installation the program belongs to, which is found from the program's
// own file (never from the environment or the current directory).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "board/screen_image.h"
#include "hairylark/console.h"

namespace hairylark::board {

// The data directory of the installation this program lies in, as the
// install lays it out beside the program (PREFIX/bin to
// PREFIX/share/hairylark); empty when the program's own file is unknown.
std::filesystem::path InstalledDataDirectory();

class BoardPictureSearch {
 public:
  // The current directory only, as the PC looked.
  BoardPictureSearch() = default;
  // The current directory, then the data directory (when not empty).
  explicit BoardPictureSearch(std::filesystem::path data_directory)
      : data_directory_(std::move(data_directory)) {}

  // Loads the picture from the first place that has a file of its name:
  // that file's load, failed or not, is the result. Where no place has
  // one, the load from the current directory stands, with its failure.
  std::optional<LoadFailure> Load(Console& console, std::string_view file_name);

  // Whether the last Load found the file in no place.
  bool FoundNowhere() const { return found_nowhere_; }
  // The line standard error gets then: the file and the places looked in.
  std::string NowhereMessage(std::string_view program_name) const;

  const std::filesystem::path& data_directory() const { return data_directory_; }

 private:
  std::filesystem::path data_directory_;
  bool found_nowhere_ = false;
  std::string file_name_;
  std::string current_directory_;  // as it was at the load; empty when unknown
};

}  // namespace hairylark::board
