#include "platform/error_codes.h"

#include <cerrno>

#include "platform/failure.h"

namespace tally::platform {

namespace {

struct Mapping {
  int systemError;
  int code;
};

// ENOENT is not here: what it means depends on the open.
constexpr Mapping kMappings[] = {
    {ENOTDIR, kPathNotFound},
    {ENOSPC, kDiskFull},
    {EDQUOT, kDiskFull},
    {EFBIG, kDiskFull},
    {EACCES, kPermissionDenied},
    {EPERM, kPermissionDenied},
    {EROFS, kPermissionDenied},
    {ETXTBSY, kPermissionDenied},
    {EBUSY, kPermissionDenied},
    // The same number on most systems; listing both costs nothing where they differ.
    {EWOULDBLOCK, kPermissionDenied},
    {EAGAIN, kPermissionDenied},
    {ENAMETOOLONG, kBadFileName},
    // A write to a file that could be opened for reading alone (records in a read-only folder).
    {EBADF, kPermissionDenied},
    {EIO, kDiskMediaError},
    {EISDIR, kPathFileAccessError},
    {ENXIO, kDiskNotReady},
    {ENODEV, kDiskNotReady},
};

}  // namespace

int ErrorCodeFromSystem(int systemError, Opening opening) {
  if (systemError == ENOENT) return opening == Opening::Existing ? kFileNotFound : kPathNotFound;
  for (const Mapping& mapping : kMappings) {
    if (mapping.systemError == systemError) return mapping.code;
  }
  return kPathFileAccessError;
}

}  // namespace tally::platform
