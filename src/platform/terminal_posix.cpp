#include "platform/terminal.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tally::platform {

bool StandardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

void PrepareStandardOutput() {}

bool RunsAsSuperUser() {
  return geteuid() == 0;
}

int RunShellCommand(const std::string& commandLine) {
  const int status = std::system(commandLine.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace tally::platform
