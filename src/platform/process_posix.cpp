#include "platform/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tally::platform {

std::string CommandLineTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

void PrepareProcess() {
  // A standard descriptor the program was started without would be the first file the run opens,
  // and the screen's text would go into it (into TALLYDAY.DAT, as the run merges the call). The
  // lowest free descriptor is the one an open takes, so each in turn is given /dev/null.
  for (int standard = 0; standard <= 2; ++standard) {
    if (fcntl(standard, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", standard == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != standard) close(null);
  }
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace tally::platform
