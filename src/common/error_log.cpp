#include "common/error_log.h"

#include "common/status_screen.h"
#include "platform/failure.h"
#include "platform/paths.h"

namespace tally {

std::string ErrorRecord(int code, std::string_view message, const platform::LocalTime& now) {
  std::string record(40, '\xC4');
  record += "\r\n";
  record += platform::FormatDate(now) + " " + platform::FormatTime(now);
  record += "  Error in TallyDay:  " + std::to_string(code) + "\r\n";
  record += message;
  record += "\r\n";
  return record;
}

void AppendErrorRecord(RunState& state, int code, std::string_view message) {
  const std::string record = ErrorRecord(code, message, state.platform.clock.Now());
  // A record that ERROR.LOG cannot take has nowhere else to go: it is not lost, it goes to
  // standard error, and the run goes on to its end.
  try {
    auto log = state.platform.files.Open(platform::HomeFile(state.homeDir, "ERROR.LOG"),
                                         platform::OpenMode::Append);
    log->Append(record);
  } catch (const platform::Failure&) {
    state.platform.console.WriteStandardError(record);
  }
}

void ReportFault(RunState& state, std::string_view status, int code, std::string_view message) {
  ShowStatus(state.screen, status);
  AppendErrorRecord(state, code, message);
}

}  // namespace tally
