#include "platform/error_codes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/failure.h"

namespace tally::platform {
namespace {

TEST(ErrorCodesPosixTest, MapsSystemErrorsOntoTheProgramsCodes) {
  struct Row {
    int systemError;
    Opening opening;
    int expected;
  };
  const Row rows[] = {
      {ENOENT, Opening::Existing, kFileNotFound},
      {ENOENT, Opening::Creating, kPathNotFound},
      {ENOENT, Opening::InMissingFolder, kPathNotFound},
      {ENOTDIR, Opening::Existing, kPathNotFound},
      {ENOTDIR, Opening::Creating, kPathNotFound},
      {ENOSPC, Opening::Existing, kDiskFull},
      {EDQUOT, Opening::Existing, kDiskFull},
      {EFBIG, Opening::Existing, kDiskFull},
      {EACCES, Opening::Existing, kPermissionDenied},
      {EPERM, Opening::Creating, kPermissionDenied},
      {EROFS, Opening::Creating, kPermissionDenied},
      {ETXTBSY, Opening::Existing, kPermissionDenied},
      {EBUSY, Opening::Existing, kPermissionDenied},
      {EWOULDBLOCK, Opening::Existing, kPermissionDenied},
      {ENAMETOOLONG, Opening::Creating, kBadFileName},
      {ELOOP, Opening::Existing, kPathFileAccessError},
      {EIO, Opening::Existing, kDiskMediaError},
      {EISDIR, Opening::Creating, kPathFileAccessError},
      {ENXIO, Opening::Existing, kDiskNotReady},
      {ENODEV, Opening::Existing, kDiskNotReady},
      {EINVAL, Opening::Existing, kPathFileAccessError},
      {EBADF, Opening::Existing, kPermissionDenied},
      {EMFILE, Opening::Creating, kPathFileAccessError},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("errno " + std::to_string(row.systemError) +
                 (row.opening == Opening::Existing   ? " existing"
                  : row.opening == Opening::Creating ? " creating"
                                                     : " in a missing folder"));
    EXPECT_EQ(ErrorCodeFromSystem(row.systemError, row.opening), row.expected);
  }
}

}  // namespace
}  // namespace tally::platform
