#include "run/error_handler.h"

#include <string>

#include "common/error_log.h"
#include "common/status_screen.h"
#include "platform/failure.h"

namespace tally {

void HandleError(RunState& state, int code) {
  const std::string message = platform::ErrorMessage(code, state.currentPath);
  // The screen line comes first, so the failure shows even when the log cannot be written.
  ShowError(state.screen, message);
  AppendErrorRecord(state, code, message);
}

}  // namespace tally
