#pragma once
// The one error handler: shows the failure as the last status line, appends its three-line record
// to ERROR.LOG in the home directory, and leaves the run to end. When ERROR.LOG cannot be written,
// the record goes to standard error instead.

#include <string>
#include <string_view>

#include "common/run_state.h"
#include "platform/clock.h"

namespace tally {

// The three lines of the ERROR.LOG record, each ended by CR LF.
std::string ErrorRecord(int code, std::string_view message, const platform::LocalTime& now);

void HandleError(RunState& state, int code);

// The ERROR.LOG record of `code` with its message for `path`, for a fault that the run reports and
// goes on from; to standard error when ERROR.LOG cannot be written. Shows nothing.
void AppendErrorRecord(RunState& state, int code, std::string_view path);

}  // namespace tally
