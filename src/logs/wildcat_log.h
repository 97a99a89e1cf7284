#pragma once
// The Wildcat activity log, read backward line by line from its end to the opening line of the
// last session, the log's first line included. A session that began yesterday and ended after
// midnight is today's. Fills state.session, checks the exclusion file and returns; failures throw.

#include <string>
#include <string_view>

#include "common/run_state.h"

namespace tally {

// Fills a one- or two-character extension of the file name to three with leading zeros
// (ACTIVITY.1 becomes ACTIVITY.001). A file name without a dot throws Failure(kOverflow).
std::string WidenLogExtension(std::string_view logPath);
// The same for state.logPath, with currentPath set to the path as the command line gave it
// first, so that a file name without a dot is named by the failure.
void WidenLogExtension(RunState& state);

// Opens state.logPath for record access (a missing log is created empty and then fails as empty)
// and fills state.session from its last session. Flow::EndRun when the exclusion file names the
// caller; the log is closed on return.
Flow AnalyzeWildcatLog(RunState& state);

}  // namespace tally
