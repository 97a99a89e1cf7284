#pragma once
// One whole run of the program: the command-line tail in, exit status out. The status is 0 after
// the usage screen, an excluded caller and a normal run; after a failure it is 0 as well (the
// board's batch files rely on it), or the failure's error code when `platform.failureExit` asks
// for it. Everything the run touches comes through `platform`.

#include <string_view>

#include "common/run_state.h"

namespace tally {

int Run(std::string_view tail, Platform& platform);

// The choice that the value of the environment variable TALLYDAY_EXIT_STATUS makes (null when it
// is not set): the error code for exactly "1", 0 for anything else.
FailureExit FailureExitFor(const char* environmentValue);

}  // namespace tally
