/*
 * Moves whole files between disk and strings, reporting failure only through the result.
 */
#include "tools/whole_file.h"

#include <fstream>
#include <sstream>

namespace hairylark::tools {

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream content;
  content << in.rdbuf();
  // An empty file sets failbit on content, not on in, so it yields an empty string.
  if (in.bad()) {
    return std::nullopt;
  }
  return content.str();
}

bool WriteWholeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Closing flushes the buffer, so a late write error still shows in the state returned below.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace hairylark::tools
