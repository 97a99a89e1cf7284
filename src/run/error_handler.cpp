#include "run/error_handler.h"

#include <exception>
#include <string>

#include "common/error_log.h"
#include "common/status_screen.h"
#include "platform/failure.h"

namespace tally {

namespace {

// The message of the failure of `code`. The run's catch calls the handler, so the failure in
// flight is at hand, and it can tell more than its code: a lock that another node's run holds.
std::string MessageOf(int code, const std::string& currentPath) {
  if (const std::exception_ptr inFlight = std::current_exception()) {
    try {
      std::rethrow_exception(inFlight);
    } catch (const platform::Failure& failure) {
      if (failure.code() == code) return platform::FailureMessage(failure, currentPath);
    } catch (...) {
      // Another kind of failure (out of memory): its code says it all.
    }
  }
  return platform::ErrorMessage(code, currentPath);
}

}  // namespace

void HandleError(RunState& state, int code) {
  const std::string message = MessageOf(code, state.currentPath);
  // The screen line comes first, so the failure shows even when the log cannot be written.
  ShowError(state.screen, message);
  AppendErrorRecord(state, code, message);
}

}  // namespace tally
