#pragma once
// One whole run of the program: the command-line tail in, exit status out (always 0, which the
// board's batch files rely on). Everything the run touches comes through `platform`.

#include <string_view>

#include "common/run_state.h"

namespace tally {

int Run(std::string_view tail, Platform& platform);

}  // namespace tally
