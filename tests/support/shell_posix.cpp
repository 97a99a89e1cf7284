#include "support/shell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace tally::test {

int RunShellCommand(const std::string& commandLine) {
  const int status = std::system(commandLine.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool RunsAsSuperUser() {
  return geteuid() == 0;
}

ScopedEnvironment::ScopedEnvironment(std::string name, const char* value) : name_(std::move(name)) {
  if (const char* was = std::getenv(name_.c_str())) {
    wasSet_ = true;
    was_ = was;
  }
  if (value != nullptr) {
    setenv(name_.c_str(), value, 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (wasSet_) {
    setenv(name_.c_str(), was_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace tally::test
