#include "platform/error_codes.h"

#include <gtest/gtest.h>

#include "platform/failure.h"

namespace tally::platform {
namespace {

TEST(ErrorCodesWindowsTest, MapsSystemErrorsOntoTheProgramsCodes) {
  // The numbers are GetLastError()'s, written out so that this test needs no system header.
  const struct {
    const char* name;
    int systemError;
    Opening opening;
    int code;
  } rows[] = {
      {"ERROR_FILE_NOT_FOUND", 2, Opening::Existing, kFileNotFound},
      {"ERROR_FILE_NOT_FOUND creating", 2, Opening::Creating, kPathNotFound},
      {"ERROR_FILE_NOT_FOUND in a missing folder", 2, Opening::InMissingFolder, kPathNotFound},
      {"ERROR_PATH_NOT_FOUND", 3, Opening::Existing, kPathNotFound},
      {"ERROR_PATH_NOT_FOUND creating", 3, Opening::Creating, kPathNotFound},
      {"ERROR_INVALID_DRIVE", 15, Opening::Existing, kPathNotFound},
      {"ERROR_BAD_NETPATH", 53, Opening::Existing, kPathNotFound},
      {"ERROR_DISK_FULL", 112, Opening::Creating, kDiskFull},
      {"ERROR_HANDLE_DISK_FULL", 39, Opening::Existing, kDiskFull},
      {"ERROR_ACCESS_DENIED", 5, Opening::Existing, kPermissionDenied},
      {"ERROR_SHARING_VIOLATION", 32, Opening::Existing, kPermissionDenied},
      {"ERROR_LOCK_VIOLATION", 33, Opening::Existing, kPermissionDenied},
      {"ERROR_WRITE_PROTECT", 19, Opening::Creating, kPermissionDenied},
      {"ERROR_INVALID_NAME", 123, Opening::Existing, kBadFileName},
      {"ERROR_BAD_PATHNAME", 161, Opening::Creating, kBadFileName},
      {"ERROR_FILENAME_EXCED_RANGE", 206, Opening::Existing, kBadFileName},
      {"ERROR_NOT_READY", 21, Opening::Existing, kDiskNotReady},
      {"ERROR_CRC", 23, Opening::Existing, kDiskMediaError},
      {"ERROR_SECTOR_NOT_FOUND", 27, Opening::Existing, kDiskMediaError},
      // Everything else, a folder opened as a file among it, is an access error.
      {"ERROR_DIRECTORY", 267, Opening::Existing, kPathFileAccessError},
      {"ERROR_INVALID_PARAMETER", 87, Opening::Existing, kPathFileAccessError},
      {"ERROR_INVALID_HANDLE", 6, Opening::Existing, kPathFileAccessError},
      {"ERROR_GEN_FAILURE", 31, Opening::Creating, kPathFileAccessError},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ErrorCodeFromSystem(row.systemError, row.opening), row.code);
  }
}

}  // namespace
}  // namespace tally::platform
