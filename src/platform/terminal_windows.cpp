#include "platform/terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace tally::platform {

bool StandardOutputIsTerminal() {
  return _isatty(_fileno(stdout)) != 0;
}

void PrepareStandardOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
  // Messages to standard error end their lines with LF as well, as on POSIX.
  _setmode(_fileno(stderr), _O_BINARY);
  if (!StandardOutputIsTerminal()) return;
  SetConsoleOutputCP(CP_UTF8);
  const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(console, &mode)) {
    SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

void PrepareStandardInput() {
  _setmode(_fileno(stdin), _O_BINARY);
}

}  // namespace tally::platform
