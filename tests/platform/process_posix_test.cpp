// The process a program is prepared in: the standard descriptors it was started without.

#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <iterator>

#include "support/step_in_child_posix.h"

namespace tally {
namespace {

// From here on, every open of this process that asks to read alone fails with EACCES: a filter on
// the system call, which stays until the process ends (so only a child sets one). False when the
// system takes no such filter.
bool RefuseEveryOpenToReadAlone() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      // The low word of the flags, on this little-endian system.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_WRONLY | O_RDWR, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool IsOpen(int descriptor) {
  return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF;
}

// Standard input and error closed, and the null device refused to a reader: standard input stays
// closed, and the null device opened for standard error, which lands in descriptor 0, is closed
// again rather than left open where the run's first file belongs.
TEST(ProcessTest, ANullDeviceThatLandsBelowItsDescriptorIsClosedAgain) {
  constexpr int kNoFilter = 124;
  constexpr int kLeftOpen = 1;
  const int code = test::FailureCodeInChild([] {
    close(0);
    close(2);
    if (!RefuseEveryOpenToReadAlone()) _exit(kNoFilter);
    platform::PrepareProcess();
    if (IsOpen(0) || IsOpen(2)) _exit(kLeftOpen);
  });
  if (code == kNoFilter) GTEST_SKIP() << "this system takes no filter of system calls (seccomp)";
  EXPECT_EQ(code, 0);
}

// Each standard descriptor the program was started without is the null device afterwards.
TEST(ProcessTest, AMissingStandardDescriptorIsTheNullDevice) {
  EXPECT_EQ(test::FailureCodeInChild([] {
              close(0);
              close(1);
              close(2);
              platform::PrepareProcess();
              if (!IsOpen(0) || !IsOpen(1) || !IsOpen(2)) _exit(1);
            }),
            0);
}

}  // namespace
}  // namespace tally
