#include "platform/terminal.h"

#include <unistd.h>

namespace tally::platform {

bool StandardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

void PrepareStandardOutput() {}

void PrepareStandardInput() {}

}  // namespace tally::platform
