#pragma once
// A file read or written whole, in binary, for the tools that turn one file
// into another.

#include <optional>
#include <string>

namespace hairylark::tools {

// The file's bytes; nullopt where it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);
// Replaces the file with the bytes; false where they are not all written.
bool WriteWholeFile(const std::string& path, const std::string& content);

}  // namespace hairylark::tools
