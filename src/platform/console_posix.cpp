#include "platform/console.h"

#include <signal.h>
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
  // Writing never fails: a reader that goes away (a pipe into a pager that was quit) leaves the
  // output unread, but must not end the run before the database and the bulletin are written.
  signal(SIGPIPE, SIG_IGN);
  if (StandardOutputHoldsTheScreen()) return std::make_unique<AnsiScreen>(std::cout, std::cerr);
  return std::make_unique<PlainScreen>(std::cout, std::cerr);
}

}  // namespace tally::platform
