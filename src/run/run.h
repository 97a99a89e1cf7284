#pragma once
// One whole run of the program: the command-line tail in, exit status out. The status is 0 after
// the usage screen, an excluded caller and a normal run; after a failure it is 0 as well (the
// board's batch files rely on it), or the failure's error code when `platform.failureExit` asks
// for it. Everything the run touches comes through `platform`.

#include <optional>
#include <string>
#include <string_view>

#include "common/run_state.h"

namespace tally {

int Run(std::string_view tail, Platform& platform, RunMode mode = RunMode::AfterACall);

// The exit status of a run that refused to count (a --count-today that would count twice).
inline constexpr int kRefusedStatus = 3;

// The command-line tail after --count-today, when the tail starts with it.
std::optional<std::string> CountTodayTail(std::string_view rawTail);

// The choice that the value of the environment variable TALLYDAY_EXIT_STATUS makes (null when it
// is not set): the error code for exactly "1", 0 for anything else.
FailureExit FailureExitFor(const char* environmentValue);

}  // namespace tally
