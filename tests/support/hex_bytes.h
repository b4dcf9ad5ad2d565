#pragma once
// Bytes as hex, each as two digits and a space ("00 48 "), so that keys
// without a character can be read on a screen and in a test's message.

#include <cstdio>
#include <string>
#include <string_view>

namespace hairylark {

inline std::string HexBytes(std::string_view bytes) {
  std::string hex;
  for (const char byte : bytes) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X ", static_cast<unsigned char>(byte));
    hex += text;
  }
  return hex;
}

}  // namespace hairylark
