#include "platform/failure.h"

#include <string>

namespace tally::platform {

std::string CodeMessage(int code, std::string_view path) {
  const std::string named(path);
  switch (code) {
    case kInvalidArgument: return "Illegal Function Call";
    case kOverflow: return "Overflow";
    case kOutOfMemory: return "Out of Memory";
    case kBadFileNameOrNumber: return "Bad FileName or Number:  " + named;
    case kFileNotFound: return "File " + named + " not found";
    case kDiskFull: return "Disk Full";
    case kInputPastEnd: return "Input Past End of File";
    case kBadRecordNumber: return "Bad Record Number";
    case kBadFileName: return "Bad file name specified:  " + named;
    case kPermissionDenied: return "Permission Denied";
    case kDiskNotReady: return "Disk Not Ready";
    case kDiskMediaError: return "Disk Media Error";
    case kPathFileAccessError: return "Path/File Access Error:  " + named;
    case kPathNotFound: return "Path Not Found:  " + named;
    default: return "Error " + std::to_string(code);
  }
}

bool MessageNamesPath(int code) {
  switch (code) {
    case kBadFileNameOrNumber:
    case kFileNotFound:
    case kBadFileName:
    case kPathFileAccessError:
    case kPathNotFound: return true;
    default: return false;
  }
}

std::string ErrorMessage(int code, std::string_view currentPath) {
  std::string message = CodeMessage(code, currentPath);
  if (!MessageNamesPath(code) && !currentPath.empty()) {
    message += ":  ";
    message += currentPath;
  }
  return message;
}

namespace {

// "30 seconds", "1 second", "250 milliseconds".
std::string WaitText(std::chrono::milliseconds waited) {
  const long long ms = waited.count();
  if (ms % 1000 != 0) return std::to_string(ms) + (ms == 1 ? " millisecond" : " milliseconds");
  return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
}

}  // namespace

std::string FailureMessage(const Failure& failure, std::string_view currentPath) {
  const std::optional<std::chrono::milliseconds> waited = failure.heldLockWait();
  if (!waited) return ErrorMessage(failure.code(), currentPath);
  return CodeMessage(failure.code(), currentPath) + ":  " +
         (currentPath.empty() ? std::string("a file") : std::string(currentPath)) +
         " is locked by another node's run: waited " + WaitText(*waited) + " for it";
}

}  // namespace tally::platform
