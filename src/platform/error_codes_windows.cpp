#include "platform/error_codes.h"

#include <windows.h>

#include "platform/failure.h"

namespace tally::platform {

namespace {

struct Mapping {
  DWORD systemError;
  int code;
};

// ERROR_FILE_NOT_FOUND is not here: what it means depends on the open.
constexpr Mapping kMappings[] = {
    {ERROR_PATH_NOT_FOUND, kPathNotFound},
    {ERROR_INVALID_DRIVE, kPathNotFound},
    {ERROR_BAD_NETPATH, kPathNotFound},
    {ERROR_DISK_FULL, kDiskFull},
    {ERROR_HANDLE_DISK_FULL, kDiskFull},
    {ERROR_ACCESS_DENIED, kPermissionDenied},
    {ERROR_SHARING_VIOLATION, kPermissionDenied},
    {ERROR_LOCK_VIOLATION, kPermissionDenied},
    {ERROR_WRITE_PROTECT, kPermissionDenied},
    {ERROR_INVALID_NAME, kBadFileName},
    {ERROR_BAD_PATHNAME, kBadFileName},
    {ERROR_FILENAME_EXCED_RANGE, kBadFileName},
    {ERROR_NOT_READY, kDiskNotReady},
    {ERROR_CRC, kDiskMediaError},
    {ERROR_SECTOR_NOT_FOUND, kDiskMediaError},
};

}  // namespace

int ErrorCodeFromSystem(int systemError, Opening opening) {
  const auto error = static_cast<DWORD>(systemError);
  // A create that cannot find its file has not found the folder to make it in.
  if (error == ERROR_FILE_NOT_FOUND) {
    return opening == Opening::Existing ? kFileNotFound : kPathNotFound;
  }
  for (const Mapping& mapping : kMappings) {
    if (mapping.systemError == error) return mapping.code;
  }
  return kPathFileAccessError;
}

}  // namespace tally::platform
