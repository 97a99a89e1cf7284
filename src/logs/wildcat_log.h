#pragma once
// The Wildcat activity log, read backward line by line from its end to the opening line of the
// last session. Fills state.session, checks the exclusion file and returns; failures throw.

#include <string>
#include <string_view>

#include "run/run_state.h"

namespace tally {

// Fills a one- or two-character extension of the file name to three with leading zeros
// (ACTIVITY.1 becomes ACTIVITY.001). A file name without a dot throws Failure(kOverflow).
std::string WidenLogExtension(std::string_view logPath);

Flow AnalyzeWildcatLog(RunState& state);

}  // namespace tally
