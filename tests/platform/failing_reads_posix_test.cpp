// Reads that the system refuses part way, after the open went well: a failure with the system's
// code, never bytes. /proc/self/mem refuses a read at address 0 (EIO); /dev/net/tun refuses any
// read before an interface is attached to it (EBADFD). Where this machine gives no such file, or
// it reads after all, the test says so and skips.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/error_codes.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/read_any.h"
#include "support/failure_code.h"

namespace tally::platform {
namespace {

using test::FailureCode;

// The error of the system's own first read of `path` (at offset 0, or in order for a device), or
// 0 when it opens and reads; `openError` is the open's.
int SystemReadError(const char* path, bool inOrder, int& openError) {
  const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
  openError = descriptor < 0 ? errno : 0;
  if (descriptor < 0) return 0;
  char byte;
  const ssize_t count = inOrder ? read(descriptor, &byte, 1) : pread(descriptor, &byte, 1, 0);
  const int error = count < 0 ? errno : 0;
  close(descriptor);
  return error;
}

TEST(FailingReadTest, AFileWhoseReadFailsIsAFailureNotAShortRead) {
  int openError = 0;
  if (SystemReadError("/proc/self/mem", false, openError) != EIO) {
    GTEST_SKIP() << "/proc/self/mem does not refuse a read at 0 here";
  }
  SystemFiles files;
  const std::unique_ptr<File> file = files.Open("/proc/self/mem", OpenMode::ReadShared);
  char bytes[16];
  EXPECT_EQ(FailureCode([&] { file->ReadAt(0, bytes, sizeof bytes); }), kDiskMediaError);
}

TEST(FailingReadTest, ADeviceWhoseReadFailsIsAFailureNotItsBytes) {
  const char* const device = "/dev/net/tun";
  int openError = 0;
  const int error = SystemReadError(device, true, openError);
  if (openError != 0 || error == 0) GTEST_SKIP() << device << " cannot be opened or reads here";
  SystemFiles files;
  const int code = FailureCode([&] { ReadAnyFile(files, device); });
  EXPECT_NE(code, 0);
  EXPECT_EQ(code, ErrorCodeFromSystem(error));
}

}  // namespace
}  // namespace tally::platform
