#include "run/run.h"

#include <new>

#include "common/session_record.h"
#include "common/status_screen.h"
#include "daily/bulletin.h"
#include "daily/daily_database.h"
#include "logs/pcboard_log.h"
#include "logs/wildcat_log.h"
#include "platform/failure.h"
#include "platform/paths.h"
#include "run/command_line.h"
#include "run/earlier_calls.h"
#include "run/error_handler.h"
#include "run/read_config.h"
#include "run/usage.h"

namespace tally {

namespace {

// The call that has just ended, and the calls of the log before it that no run has counted yet,
// into TALLYDAY.DAT, with the log's position in TALLYDAY.POS; then the bulletin. `flow` is the
// analyser's: an excluded caller counts nothing, and the run ends here unless the calls before
// theirs add something.
void CountCalls(RunState& state, Flow flow) {
  const bool excluded = flow == Flow::EndRun;
  if (!excluded && HasSessionOfToday(state.session)) {
    OpenDailyDatabase(state);
    const DatedSession own{state.session, CallDay::Today};
    // The user file the analyser left open serves the earlier calls' lookups too.
    const EarlierCalls earlier = FindEarlierCalls(state, &own);
    state.boardFile.reset();
    if (state.refused) return;
    MergeDailyDatabase(state, earlier.sessions, &own, &earlier.positions);
    WriteBulletin(state);
    return;
  }
  // The call that has just ended adds nothing to today, but it may be a call of the day the file
  // still holds, whose run never came before midnight; and the calls before it may add, where
  // there is a file to hold them.
  state.boardFile.reset();
  ReadDailyDatabase(state, excluded);
  if (state.database) {
    std::optional<DatedSession> late;
    if (!excluded && state.session.notToday) late = LateCallOfDatabaseDay(state);
    const DatedSession* own = late ? &*late : nullptr;
    const EarlierCalls earlier = FindEarlierCalls(state, own);
    if (state.refused) return;
    if (own || !earlier.sessions.empty()) {
      ShowStatus(state.screen, " Reading TallyDay DataBase...");
      MergeDailyDatabase(state, earlier.sessions, own, &earlier.positions);
      WriteBulletin(state);
      return;
    }
  }
  if (excluded) return;
  ShowNothingToMerge(state);
  WriteBulletin(state);
}

// The run's one straight pass, up to the stage that ends it.
void RunSteps(RunState& state, std::string_view rawTail) {
  platform::Console& console = state.platform.console;
  DrawStartScreen(console);
  const auto line = SplitCommandLine(NormalizeTail(rawTail, platform::CommandLineIsUpperCased()));
  if (!line) {
    ShowUsage(console);
    return;
  }
  state.homeDir = line->homeDir;
  state.logPath = line->logPath;
  state.timeMode = line->timeMode;
  if (line->timeSwitchAlone) platform::Fail(platform::kInvalidArgument);

  state.screen.row = 9;
  state.config = ReadConfig(state);
  ShowStatus(state.screen, " Reading CallerLog Information...");
  state.session.sessionFound = false;

  Flow flow;
  if (IsWildcat(state.config)) {
    WidenLogExtension(state);
    flow = AnalyzeWildcatLog(state);
  } else {
    flow = AnalyzePcboardLog(state);
  }
  CountCalls(state, flow);
}

// Every run ends here: files closed, cursor at row 24, column 1.
void EndRun(RunState& state) {
  state.boardFile.reset();
  state.database.reset();
  state.platform.console.MoveTo(24, 1);
  state.platform.console.Finish();
}

}  // namespace

int Run(std::string_view tail, Platform& platform, RunMode mode) {
  RunState state(platform);
  state.mode = mode;
  int failed = 0;  // the error code of the failure that ended the run
  try {
    RunSteps(state, tail);
  } catch (const platform::Failure& failure) {
    failed = failure.code();
    HandleError(state, failed);
  } catch (const std::bad_alloc&) {
    failed = platform::kOutOfMemory;
    HandleError(state, failed);
  }
  EndRun(state);
  if (state.refused) return kRefusedStatus;
  return platform.failureExit == FailureExit::ErrorCode ? failed : 0;
}

std::optional<std::string> CountTodayTail(std::string_view rawTail) {
  return OptionTail(rawTail, "--COUNT-TODAY");
}

FailureExit FailureExitFor(const char* environmentValue) {
  return environmentValue != nullptr && std::string_view(environmentValue) == "1"
             ? FailureExit::ErrorCode
             : FailureExit::Zero;
}

}  // namespace tally
