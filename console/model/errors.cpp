/*
 * Gives each error code the fixed text that the fatal error report prints. The views refer to
 * string literals, so they stay valid for the whole run.
 */
#include "hairylark/errors.h"

namespace hairylark {

std::string_view ErrorMessage(ErrorCode code) {
  switch (code) {
    case ErrorCode::kIllegalFunctionCall:
      return "Illegal function call";
    case ErrorCode::kFileNotFound:
      return "File not found";
    case ErrorCode::kBadFileMode:
      return "Bad file mode";
    case ErrorCode::kPermissionDenied:
      return "Permission denied";
    case ErrorCode::kPathFileAccessError:
      return "Path/File access error";
    case ErrorCode::kPathNotFound:
      return "Path not found";
  }
  // Reached by a value that has no case above.
  return "Unprintable error";
}

}  // namespace hairylark
