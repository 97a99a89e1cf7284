/*
 * Tells the sysop how the next run will treat the positions in TALLYDAY.POS, by making the same
 * calls a run makes and reporting their result. CheckPositions first settles whether the file can
 * be replaced, then whether it can be read and used, and stops at the first state that leaves this
 * log without a position. Those paths go through SayCallsLeftOut, which tries out --count-today on
 * the shared RunState and then resets the fields it borrowed. Both rely on state.logEnd and
 * state.databaseBytes being filled in beforehand.
 */
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "common/run_state.h"
#include "common/upper_case.h"
#include "daily/log_positions.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "run/check_rooms.h"
#include "run/earlier_calls.h"
#include "run/findings.h"

namespace tally::check {

using platform::ReplacementLook;

namespace {

// A log with no position: a run counts its last call only, and the calls of today before it in
// the log are left out, unless the sysop counts them once with --count-today, as a run of that
// option would find them. `read` is TALLYDAY.POS as the check found it, without this log.
void SayCallsLeftOut(RunState& state, Findings& say, PositionsRead read) {
  if (state.logEnd == 0) return;
  const std::string databasePath = state.currentPath;
  state.currentPath = platform::HomeFile(state.homeDir, "TALLYDAY.DAT");
  // FindEarlierCalls takes today's calls from a log with no position only in this mode; in the
  // other mode it would find no gap and return no sessions.
  state.mode = RunMode::CountToday;
  std::size_t today = 0;
  try {
    // With no call of its own passed in, the log's last call is not among the sessions, so the
    // count covers only the calls before it.
    const EarlierCalls earlier = FindEarlierCalls(state, std::move(read), nullptr);
    today = static_cast<std::size_t>(
        std::count_if(earlier.sessions.begin(), earlier.sessions.end(),
                      [](const DatedSession& call) { return call.day == CallDay::Today; }));
  } catch (const platform::Failure&) {
    // The log's own finding, above, tells what keeps it from being read.
  }
  // The mode is set to AfterACall, not to a saved value, so a caller in another mode would lose it
  // here.
  state.mode = RunMode::AfterACall;
  state.currentPath = databasePath;
  // Reads the trial's refusal and clears it in one step, so that it does not stay behind in the
  // state as if the check itself had been refused.
  const bool refused = std::exchange(state.refused, false);
  // A refusal returns no sessions, so `today` is 0 then as well; testing the count alone would
  // pass over it in silence. A log that could not be read also ends here, with 0 and no refusal.
  if (today == 0 && !refused) return;
  const std::string option = "tallyday --count-today " + state.homeDir + " " + state.logPath;
  if (refused) {
    say.Warn(state.logPath,
             "no position, and TALLYDAY.DAT holds callers of today: the next run counts the log's "
             "last call only, and " +
                 option +
                 " would count nothing, as the merge cannot tell "
                 "the log's earlier calls from those counted");
    return;
  }
  say.Warn(state.logPath, Count(today, "call", "calls") +
                              " of today before its last call: the first run counts its last "
                              "call only and leaves them out; run " +
                              option + " once instead of it to count them");
}

}  // namespace

void CheckPositions(RunState& state, Findings& say) {
  const std::string path = platform::HomeFile(state.homeDir, kPositionsName);
  const ReplacementLook look = state.platform.files.LookAtReplacement(path);
  if (SayReplacementFault(say, path, look, "a run that counts a call ")) return;
  // Only a warning: the contents are still checked below.
  if (look.way == ReplacementLook::Way::InPlace) {
    say.Warn(path,
             "the home folder takes no new file: a run rewrites it in place, and a run "
             "killed meanwhile can leave it cut short (then read as no position); let "
             "this user make files in the home folder");
  }
  if (!look.exists) {
    say.Ok(path, "not there yet: the next run that counts a call makes it");
    SayCallsLeftOut(state, say, {});
    return;
  }
  const std::string databasePath = platform::HomeFile(state.homeDir, "TALLYDAY.DAT");
  // FindEarlierCalls saves this path on entry and puts it back when it returns normally.
  state.currentPath = databasePath;
  PositionsRead read;
  try {
    read = ReadPositions(state);
  } catch (const platform::Failure& failure) {
    say.Error(path, RunFails(failure.code(), path) + WhatToDo(failure.code()));
    return;
  }
  if (read.found == PositionsRead::Found::Damaged) {
    say.Warn(path,
             "not as the program writes it: a run says so, records error 59 in ERROR.LOG, "
             "counts its log's last call only and writes it anew");
    // An empty read is handed on, not the damaged one, just as a run takes nothing from such a
    // file.
    SayCallsLeftOut(state, say, {});
    return;
  }
  if (read.found == PositionsRead::Found::OtherDatabase) {
    say.Warn(path,
             "does not fit TALLYDAY.DAT, which something other than a run has changed: a "
             "run says so, records error 59 in ERROR.LOG, counts its log's last call only "
             "and writes it anew");
    SayCallsLeftOut(state, say, {});
    return;
  }
  if (read.logs.empty()) {
    say.Ok(path, "holds no log's position: a run counts its log's last call only");
    SayCallsLeftOut(state, say, {});
    return;
  }
  say.Ok(path, "how far " + Count(read.logs.size(), "log is", "logs are") + " counted");
  // The calls of this log that no run has counted yet, as the next run would find them, from the
  // positions read once.
  if (!state.databaseBytes || state.logEnd == 0) return;
  // Positions are matched by upper-cased path, as FindEarlierCalls does it, so "Caller.log" finds
  // the entry "CALLER.LOG".
  const std::string name = UpperCase(state.logPath);
  if (std::none_of(read.logs.begin(), read.logs.end(),
                   [&](const LogPosition& position) { return position.log == name; })) {
    say.Ok(path,
           "no position of " + state.logPath + " (a new log): a run counts its last call only");
    SayCallsLeftOut(state, say, std::move(read));
    return;
  }
  try {
    // The mode is not CountToday here, so the search starts from the stored position; when that is
    // already the log's end, the result is empty and nothing is said.
    const EarlierCalls earlier = FindEarlierCalls(state, std::move(read), nullptr);
    if (!earlier.sessions.empty()) {
      say.Ok(path, Count(earlier.sessions.size(), "call", "calls") + " in " + state.logPath +
                       " after its position, whose runs never came: the next run counts them too");
    }
  } catch (const platform::Failure& failure) {
    // A failure skips the step that restores the path, so state.currentPath can name another file
    // than the log, such as one that an earlier call's analysis was reading.
    say.Error(state.currentPath, "reading the calls of the log that no run counted, " +
                                     RunFails(failure.code(), state.currentPath) + " here" +
                                     WhatToDo(failure.code()));
  }
}

}  // namespace tally::check
