#include "run/error_handler.h"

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

namespace {

void Append(RunState& state, int code, std::string_view message) {
  const std::string record = ErrorRecord(code, message, state.platform.clock.Now());
  // The handler's own failure has nowhere else to go: the record is not lost, it goes to
  // standard error, and the run still ends normally.
  try {
    auto log = state.platform.files.Open(platform::HomeFile(state.homeDir, "ERROR.LOG"),
                                         platform::OpenMode::Append);
    log->Append(record);
  } catch (const platform::Failure&) {
    state.platform.console.WriteStandardError(record);
  }
}

}  // namespace

void HandleError(RunState& state, int code) {
  const std::string message = platform::ErrorMessage(code, state.currentPath);
  // The screen line comes first, so the failure shows even when the log cannot be written.
  ShowError(state.screen, message);
  Append(state, code, message);
}

void AppendErrorRecord(RunState& state, int code, std::string_view path) {
  Append(state, code, platform::ErrorMessage(code, path));
}

}  // namespace tally
