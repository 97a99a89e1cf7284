#pragma once
// The calls a run counts before the one that has just ended: those that ended in its log after the
// position TALLYDAY.POS keeps for that log, because their own runs never came or failed. Each one
// is what its own run would have counted: the board's analyser reads the log cut where that call
// ended (logs/call_ends.h), with this run's date, exclusion file and user file, and shows nothing.
// A call whose analysis ends in one of the analyser's own error codes (5, 6, 63) ended its own run
// that way and counted nothing: it is left out, and the calls after it are not. Called under the
// lock on TALLYDAY.DAT, with its bytes in state.databaseBytes. Failures of the log, TALLYDAY.POS
// and the files the analyses open throw; currentPath is the database's again on return.

#include <cstdint>
#include <vector>

#include "common/run_state.h"
#include "common/session_record.h"
#include "daily/log_positions.h"

namespace tally {

// The most of a log a run reads for its earlier calls: when the log has grown by more since its
// position, only the calls that end in its last kMostEarlierBytes are counted, and the run says
// so. About 16,000 PCBoard lines, or a week of calls of a busy node.
inline constexpr std::int64_t kMostEarlierBytes = std::int64_t{1} << 20;

struct EarlierCalls {
  std::vector<SessionRecord> sessions;  // each a call of today with a caller, in log order
  PositionUpdate positions;             // TALLYDAY.POS once they and the last call are counted
};

// A position that no longer fits the log (the log is shorter, or its bytes before the position
// are not those recorded: cleared, packed or another file) is no position: the run counts its
// last call only. A damaged TALLYDAY.POS, or one that another change of TALLYDAY.DAT has left
// behind, is no position for any log; the run says so on its screen and in ERROR.LOG.
EarlierCalls FindEarlierCalls(RunState& state);

// Reads the log's last call into `run`, a fresh state on the platform of the analysis, as a run of
// `state`'s command line and configuration would, with the board's own analyser. Failures throw,
// with `run.currentPath` naming the file.
Flow AnalyzeAsARunOf(const RunState& state, RunState& run);

}  // namespace tally
