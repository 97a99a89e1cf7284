#pragma once
// The one error handler: shows the failure as the last status line, appends its three-line record
// to ERROR.LOG in the home directory (common/error_log.h), and leaves the run to end.

#include "common/run_state.h"

namespace tally {

void HandleError(RunState& state, int code);

}  // namespace tally
