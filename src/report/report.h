#pragma once
// The whole of one tallyday-report run: the command line, reading the home folder's files (under
// the database's lock, creating none) and writing the bulletin or the JSON document to standard
// output or to the -o file (written beside it, flushed, renamed over it and its folder flushed, as
// the day's bulletin is). Returns the exit status: 0, or 2 after a message on `err`.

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

// The report failed: a file could not be read or written, or memory ran out. What was written
// before the failure is all there is.
inline constexpr int kReportFailed = 2;
// The input was bad: a bad command line, an unknown date, damage in TALLYDAY.HST (the days that
// could be read are written all the same). A board's batch tells only done from not done, so the
// status is the failure's.
inline constexpr int kReportBadInput = kReportFailed;

// `args` are the arguments after the program's name; `clock` tells today.
int RunReport(const std::vector<std::string>& args, platform::Files& files, platform::Clock& clock,
              ReportStreams streams);

}  // namespace tally
