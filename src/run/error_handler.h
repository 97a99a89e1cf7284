#pragma once
// The one error handler: shows the failure as the last status line, appends its three-line record
// to ERROR.LOG in the home directory (common/error_log.h), and leaves the run to end.

#include "common/run_state.h"

namespace tally {

// Called from the run's catch of the failure of `code`; a lock that another node's run held past
// the wait is told as such (platform::FailureMessage).
void HandleError(RunState& state, int code);

}  // namespace tally
