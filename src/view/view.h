#pragma once
// The whole of one tallyday-view run: the command line, reading the display file (any file that
// can be read, a pipe or a device too, or standard input for "-"), and writing the text or the
// page to standard output or to the -o file (written beside it and renamed over it, so a web
// server never serves half a page). Returns the exit status: 0, or 2 after a message on `err` for
// a bad command line or a file that cannot be read or written.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace tally {

struct ViewStreams {
  std::ostream& out;
  std::ostream& err;
  bool outIsTerminal;          // standard output is a terminal: text goes out in colour
  std::istream* in = nullptr;  // standard input, read whole for the file "-"; null reads as empty
};

inline constexpr int kViewUsageStatus = 2;

// `args` are the arguments after the program's name.
int RunView(const std::vector<std::string>& args, platform::Files& files, ViewStreams streams);

}  // namespace tally
