#pragma once
// The whole of one tallyday-report run: the command line, reading the home folder's files (under
// the database's lock, creating none) and writing the bulletin or the JSON document to standard
// output or to the -o file (written beside it and renamed over it, as the day's bulletin is).
// Returns the exit status: 0, or 2 after a message on `err` for a bad command line, a file that
// cannot be read or written, or a TALLYDAY.HST with damage (what can be read is still written).

#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"

namespace tally {

struct ReportStreams {
  std::ostream& out;
  std::ostream& err;
};

inline constexpr int kReportBadInput = 2;

// `args` are the arguments after the program's name; `clock` tells today.
int RunReport(const std::vector<std::string>& args, platform::Files& files, platform::Clock& clock,
              ReportStreams streams);

}  // namespace tally
