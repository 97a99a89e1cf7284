#pragma once
// TALLYDAY.DAT, the day's callers. UpdateDailyDatabase closes the board file the analyser left
// open, then merges a session of today: the file is locked, reset in place (and flushed) when its
// date is not today's, the caller found or added, the date header rewritten and the file flushed,
// and the home folder too when the file was empty, as a new one is. The file stays open and
// locked in state.database until the bulletin is in place. Failures throw; an overflow (6) is
// raised before anything of the session is written.

#include <optional>
#include <vector>

#include "common/run_state.h"
#include "daily/caller_record.h"
#include "platform/files.h"

namespace tally {

void UpdateDailyDatabase(RunState& state);

// The caller records (2, 3, ...) in file order; a partial record at the end is not one.
std::vector<CallerRecord> ReadCallers(platform::File& database);

// The caller records when the header carries the date of `today` and at least one whole record
// follows it; nothing otherwise (an empty or new file, a file of an earlier day).
std::optional<std::vector<CallerRecord>> ReadCallersOfDay(platform::File& database,
                                                          const platform::LocalTime& today);

}  // namespace tally
