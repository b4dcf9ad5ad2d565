#pragma once
// Pictures as PNG files (8-bit RGBA).

#include <optional>
#include <string>

#include "hairylark/page_picture.h"

namespace hairylark {

// Writes the picture; false, with the reason in `problem`, when it cannot.
bool WritePng(const Picture& picture, const std::string& path, std::string& problem);

// Reads a PNG file of any kind as 8-bit RGBA.
std::optional<Picture> ReadPng(const std::string& path, std::string& problem);

}  // namespace hairylark
