#pragma once
// A copy of the programs installed into a fresh prefix by the build's own
// install rules (cmake --install), removed with the object. The install
// component `programs` alone, as the package has it; its manifest
// (install_manifest_programs.txt) is not the one a whole install writes,
// which `uninstall` reads.

#include <filesystem>
#include <string>

#include "tests/window/temp_directory.h"

namespace hairylark::testing {

class InstalledPrograms {
 public:
  // `name` makes the prefix's folder name.
  explicit InstalledPrograms(const std::string& name);

  bool installed() const { return installed_; }
  const std::filesystem::path& prefix() const { return prefix_.path(); }
  std::string Hairylar() const;
  std::string Flipsie() const;
  // Where the board picture is installed.
  std::string DataDirectory() const;
  // A file in the prefix's folder, for a test's own files.
  std::string File(const std::string& name) const { return prefix_.File(name); }

 private:
  TempDirectory prefix_;
  bool installed_ = false;
};

}  // namespace hairylark::testing
