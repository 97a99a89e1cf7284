#pragma once
// Reads TALLYDAY.CFG from the home directory: sets currentPath to it, opens it shared and reads
// the fifteen lines. An open that fails throws with the file's own code; fewer than fifteen lines
// throw Failure(kInputPastEnd).

#include "common/config.h"
#include "common/run_state.h"

namespace tally {

Config ReadConfig(RunState& state);

// The bytes ReadConfig parses: at least the file's first fifteen lines, all of it when they are
// not within its first 64 KiB. Sets currentPath; failures to open or read it throw.
std::string ReadConfigBytes(RunState& state);

}  // namespace tally
