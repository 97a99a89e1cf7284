#pragma once
// The calls a run counts before the one that has just ended: those that ended in its log after the
// position TALLYDAY.POS keeps for that log, because their own runs never came or failed. Each one
// is what its own run would have counted: the board's analyser reads the log cut where that call
// ended (logs/call_ends.h), with this run's date, exclusion file and user file, and shows nothing.
// A call that is not of today is read again as a run on the earlier day TALLYDAY.DAT holds would
// have read it, and counts in that day; a call of a day before it does not count.
// A call whose analysis ends in one of the analyser's own error codes (5, 6, 63) ended its own run
// that way and counted nothing: it is left out, and the calls after it are not. Called under the
// lock on TALLYDAY.DAT, with its bytes in state.databaseBytes. Failures of the log, TALLYDAY.POS
// and the files the analyses open throw; currentPath is the database's again on return.

#include <cstdint>
#include <vector>

#include "common/run_state.h"
#include "common/session_record.h"
#include "daily/daily_database.h"
#include "daily/log_positions.h"

namespace tally {

// The most of a log a run reads for its earlier calls: when the log has grown by more since its
// position, only the calls that end in its last kMostEarlierBytes are counted, and the run says
// so. About 16,000 PCBoard lines, or a week of calls of a busy node.
inline constexpr std::int64_t kMostEarlierBytes = std::int64_t{1} << 20;

struct EarlierCalls {
  std::vector<DatedSession> sessions;  // each a call with a caller, of its day, in log order
  PositionUpdate positions;            // TALLYDAY.POS once they and the last call are counted
};

// `own` is the call that has just ended when the run counts it (of today, or of the database's
// day), for the position's last call counted.
// A log that no longer holds its position is counted on: packed, from where the bytes before the
// position stand now; cleared or replaced, each call in it after the last call counted from it.
// A log without a position (a first run; a damaged TALLYDAY.POS, or one that another change of
// TALLYDAY.DAT has left behind, which the run says on its screen and in ERROR.LOG) counts its
// last call only, and records where the log stood before that call: a run that fails then leaves
// it to the next run.
EarlierCalls FindEarlierCalls(RunState& state, const DatedSession* own = nullptr);
// The same on TALLYDAY.POS as `read` found it, which says nothing of it (`tallyday --check`, which
// has read and judged it).
EarlierCalls FindEarlierCalls(RunState& state, PositionsRead read, const DatedSession* own);

// The call that has just ended, read again as a run on the earlier day TALLYDAY.DAT holds would
// read it, when the analysis found the newest call of another day: that run never came before
// midnight. Nothing when the file holds no earlier day or the call is not of it, when the caller is
// excluded, or when the analysis fails in any way. Shows nothing and opens nothing to write. Under
// the lock, with the database's bytes in state.databaseBytes.
std::optional<DatedSession> LateCallOfDatabaseDay(RunState& state);

// Reads the log's last call into `run`, a fresh state on the platform of the analysis, as a run of
// `state`'s command line and configuration on `day` would, with the board's own analyser. Failures
// throw, with `run.currentPath` naming the file.
Flow AnalyzeAsARunOf(const RunState& state, RunState& run, const platform::LocalTime& day);
// The same on `state`'s own date.
Flow AnalyzeAsARunOf(const RunState& state, RunState& run);

}  // namespace tally
