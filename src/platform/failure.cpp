#include "platform/failure.h"

#include <string>

namespace tally::platform {

std::string ErrorMessage(int code, std::string_view currentPath) {
  const std::string path(currentPath);
  switch (code) {
    case kBadFileNameOrNumber: return "Bad FileName or Number:  " + path;
    case kFileNotFound: return "File " + path + " not found";
    case kDiskFull: return "Disk Full";
    case kBadFileName: return "Bad file name specified:  " + path;
    case kPermissionDenied: return "Permission Denied";
    case kDiskNotReady: return "Disk Not Ready";
    case kDiskMediaError: return "Disk Media Error";
    case kPathFileAccessError: return "Path/File Access Error:  " + path;
    case kPathNotFound: return "Path Not Found:  " + path;
    case kDamagedFile: return "Damaged File:  " + path;
    default: return "";
  }
}

}  // namespace tally::platform
