#pragma once
// TALLYDAY.DAT, the day's callers. UpdateDailyDatabase closes the board file the analyser left
// open, then merges a session of today: the file is locked, reset in place when its date is not
// today's, the caller found or added, the date header rewritten and the file flushed. The file
// stays open and locked in state.database until the bulletin is in place. Failures throw.

#include "run/run_state.h"

namespace tally {

void UpdateDailyDatabase(RunState& state);

}  // namespace tally
