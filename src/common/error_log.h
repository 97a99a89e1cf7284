#pragma once
// ERROR.LOG in the home folder: one three-line record for each thing that went wrong in a run. The
// error handler leaves one for the failure that ends a run; a fault the run goes on after (the
// history's) leaves one too, with its own status line. Writing a record never fails: when
// ERROR.LOG cannot be written (a full disk, a home folder this user may not write), the record
// goes to standard error instead, and an ERROR.LOG that the append made and could write nothing
// to is not left behind empty.

#include <string>
#include <string_view>

#include "common/run_state.h"
#include "platform/clock.h"

namespace tally {

// The three lines of a record, each ended by CR LF: 40 line characters; the date, the time and
// "  Error in TallyDay:  " with the code; the message.
std::string ErrorRecord(int code, std::string_view message, const platform::LocalTime& now);

// Appends the record of `code` and `message`, dated by the clock now, to ERROR.LOG.
void AppendErrorRecord(RunState& state, int code, std::string_view message);

// A fault the run goes on after: `status` as the next status line, then the record.
void ReportFault(RunState& state, std::string_view status, int code, std::string_view message);

}  // namespace tally
