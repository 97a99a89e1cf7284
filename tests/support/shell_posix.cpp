#include "support/shell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tally::test {

int RunShellCommand(const std::string& commandLine) {
  const int status = std::system(commandLine.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool RunsAsSuperUser() {
  return geteuid() == 0;
}

}  // namespace tally::test
