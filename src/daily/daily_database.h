#pragma once
// TALLYDAY.DAT, the day's callers. A merge locks the file and reads it once, works out the whole
// merge on that copy, records it in TALLYDAY.POS first when it is given positions, then resets the
// file in place (and flushes it) when a call of today finds it of another day, and writes the
// records that change in one write, from the first to the last, then flushes the file, and the
// home folder too when the file was empty, as a new one is. A merge that changes nothing (a run
// repeated for a call counted already) writes and flushes nothing. With nothing to merge the file
// is locked and read and nothing is written; a missing one is created empty, unless the newest call
// was of another day. Either way the file stays open and locked in state.database until the
// bulletin is in place, and its bytes as the run left them stay in state.databaseBytes for the
// bulletin. Failures throw; an overflow (6) of the call that has just ended is raised before
// anything of the merge is written.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_state.h"
#include "common/session_record.h"
#include "daily/caller_record.h"
#include "daily/log_positions.h"
#include "platform/files.h"

namespace tally {

// For a run whose own call has nothing to merge: locks and reads the file (state.database,
// state.databaseBytes) without a status line; when the newest call is of another day, or the
// caller is excluded (`excluded`), a missing file is not made, and nothing is held.
void ReadDailyDatabase(RunState& state, bool excluded = false);
// " No new Call to add Today..." when the file read holds callers of today, " No one has Called
// Today..." otherwise.
void ShowNothingToMerge(RunState& state);

// The day a call belongs to: the run's own, or the earlier day that TALLYDAY.DAT still holds, for
// a call whose run never came before midnight (or came after it).
enum class CallDay { Today, DatabaseDay };

struct DatedSession {
  SessionRecord session;
  CallDay day = CallDay::Today;
};

// The date of the file's header, when it is a whole header of a date of the calendar earlier
// than `today` (the year compared too): the day of the callers it holds, whose late calls still
// count in it. Nothing for a header of today or later, a damaged one, or a file without one.
std::optional<platform::LocalTime> EarlierDayOf(std::string_view database,
                                                const platform::LocalTime& today);

// Shows " Reading TallyDay DataBase...", opens the file (created when missing), locks it and reads
// it into state.databaseBytes.
void OpenDailyDatabase(RunState& state);

// Merges `earlier` (calls before the one that has just ended, in log order) and then `own`, the
// call that has just ended when it counts, into the file held and read. Calls of the database's
// earlier day go into that day, which keeps its header; a call of today empties it for the new day
// once the calls of its own day are in it and it is kept in the history. An earlier call whose
// totals would overflow is left out, as its own run left it. When earlier calls were counted (not
// found counted already), shows how many before the search's line. With `positions`,
// TALLYDAY.POS is written first (unless neither the file nor the log's position changes).
// A header that is no date, with a history kept: the day's callers are kept in it as the day
// before today's, and the run says so (kBadRecordLength, naming TALLYDAY.DAT).
void MergeDailyDatabase(RunState& state, std::span<const DatedSession> earlier,
                        const DatedSession* own, const PositionUpdate* positions);
// The same in its two halves: the merge worked out on a copy of the file's bytes as found, from
// them and the calls alone (the new bytes, the write, the finished day, TALLYDAY.POS with its
// redo image, the overflow), and then made. The commit writes TALLYDAY.POS, keeps the finished
// day in the history and empties the file before it shows the search's line; an overflow of the
// call that has just ended then fails the run, with nothing of the merge in TALLYDAY.DAT (emptied
// for a new day, as the Parts' reset leaves it, with the positions it went back to); otherwise
// the records that change are written and flushed.
struct MergePlan {
  std::string found;        // the file as the run read it
  std::string bytes;        // the file after the merge
  bool newDay = false;      // the file is emptied for the new day first
  std::string finishedDay;  // the day the history keeps then, with its own late calls
  int counted = 0;          // earlier calls counted
  std::optional<int> overflow;
  std::size_t begin = 0;  // the write: the records from `begin` to `end` of `bytes`
  std::size_t end = 0;
  bool cut = false;                       // the file ends sooner than it did
  std::optional<PositionFile> positions;  // to write first; nothing when nothing moves
  PositionSlots slots{};
};
MergePlan PlanMerge(std::string found, const platform::LocalTime& today,
                    std::span<const DatedSession> earlier, const DatedSession* own,
                    const PositionUpdate* positions);
void CommitMerge(RunState& state, MergePlan plan);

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
