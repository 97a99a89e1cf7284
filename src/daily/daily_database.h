#pragma once
// TALLYDAY.DAT, the day's callers. UpdateDailyDatabase closes the board file the analyser left
// open, then merges a session of today: the file is locked and read once, reset in place (and
// flushed) when its date is not today's, the caller found or added, the date header rewritten and
// the file flushed, and the home folder too when the file was empty, as a new one is. With nothing
// to merge the file is locked and read and nothing is written; a missing one is created empty,
// unless the newest call was of another day. Either way the file stays open and locked in
// state.database until the bulletin is in place, and its bytes as the run left them stay in
// state.databaseBytes for the bulletin. Failures throw; an overflow (6) is raised before anything
// of the session is written.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_state.h"
#include "daily/caller_record.h"
#include "platform/files.h"

namespace tally {

void UpdateDailyDatabase(RunState& state);

// The whole file, in one read while nothing else writes it (under the lock).
std::string ReadDatabase(platform::File& database);

// Whether the header of the file's bytes carries the date of `today`. A header too short to hold
// a date carries none.
bool IsOfDay(std::string_view database, const platform::LocalTime& today);

// The caller records (2, 3, ...) of the file's bytes, one after another; a partial record at the
// end is not one.
std::string_view CallerRecordsOf(std::string_view database);

// The caller records when the header carries the date of `today` and at least one whole record
// follows it; nothing otherwise (an empty or new file, a file of an earlier day).
std::optional<std::string_view> CallerRecordsOfDay(std::string_view database,
                                                   const platform::LocalTime& today);

// Each of `records`, whole 65-byte records one after another, decoded.
std::vector<CallerRecord> DecodeCallerRecords(std::string_view records);

// The same read from the file: CallerRecordsOf and CallerRecordsOfDay, decoded.
std::vector<CallerRecord> ReadCallers(platform::File& database);
std::optional<std::vector<CallerRecord>> ReadCallersOfDay(platform::File& database,
                                                          const platform::LocalTime& today);

}  // namespace tally
