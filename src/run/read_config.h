#pragma once
// Reads TALLYDAY.CFG from the home directory: sets currentPath to it, opens it shared and reads
// the fifteen lines. An open that fails throws with the file's own code; fewer than fifteen lines
// throw Failure(kInputPastEnd).

#include "common/config.h"
#include "common/run_state.h"

namespace tally {

Config ReadConfig(RunState& state);

}  // namespace tally
