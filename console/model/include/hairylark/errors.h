#pragma once
// The error codes the programs can raise and the messages the fatal error
// report shows for them. A port may raise codes of its own, ErrorCode{61},
// with messages it gives the console (Console::SetErrorMessage).

#include <cstdint>
#include <string_view>

namespace hairylark {

enum class ErrorCode : int {
  kIllegalFunctionCall = 5,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The console's own message of the code; "Unprintable error" for a code
// it has none for.
std::string_view ErrorMessage(ErrorCode code);

// Where in a program a fatal error happened, printed as HHHH:HHHH. The
// programs give each of their steps a fixed address; the console's own
// operations use kConsoleSegment with the operation's number.
struct CodeAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  friend bool operator==(const CodeAddress&, const CodeAddress&) = default;
};

inline constexpr std::uint16_t kConsoleSegment = 0x0C00;

}  // namespace hairylark
