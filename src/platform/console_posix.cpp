#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>

#include "platform/ansi_screen.h"
#include "platform/plain_screen.h"

namespace tally::platform {

namespace {

bool StandardOutputHoldsTheScreen() {
  if (isatty(STDOUT_FILENO) != 1) return false;
  winsize size{};
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= kScreenColumns &&
         size.ws_row >= kScreenRows;
}

}  // namespace

std::unique_ptr<Console> OpenSystemConsole() {
  if (StandardOutputHoldsTheScreen()) return std::make_unique<AnsiScreen>(std::cout, std::cerr);
  return std::make_unique<PlainScreen>(std::cout, std::cerr);
}

}  // namespace tally::platform
