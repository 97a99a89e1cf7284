#include "support/shell.h"

#include <cstdlib>
#include <utility>

namespace tally::test {

int RunShellCommand(const std::string& commandLine) {
  // cmd.exe hands back the command's exit code itself. Its /c drops the first and the last
  // double quote of a line that holds more than two, so the line goes in one more pair.
  return std::system(("\"" + commandLine + "\"").c_str());
}

bool RunsAsSuperUser() {
  return false;
}

// An empty value removes a variable on Windows, so an empty one cannot be set.
ScopedEnvironment::ScopedEnvironment(std::string name, const char* value) : name_(std::move(name)) {
  if (const char* was = std::getenv(name_.c_str())) {
    wasSet_ = true;
    was_ = was;
  }
  _putenv_s(name_.c_str(), value != nullptr ? value : "");
}

ScopedEnvironment::~ScopedEnvironment() {
  _putenv_s(name_.c_str(), wasSet_ ? was_.c_str() : "");
}

}  // namespace tally::test
