#include "support/shell.h"

#include <cstdlib>

namespace tally::test {

int RunShellCommand(const std::string& commandLine) {
  // cmd.exe hands back the command's exit code itself. Its /c drops the first and the last
  // double quote of a line that holds more than two, so the line goes in one more pair.
  return std::system(("\"" + commandLine + "\"").c_str());
}

bool RunsAsSuperUser() {
  return false;
}

}  // namespace tally::test
