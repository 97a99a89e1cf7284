#pragma once
// The PCBoard user file: 400-byte records, name in bytes 1-21, city in bytes 26-49. A caller found
// there gets the stored city. The file is mapped, or read in blocks where the system will not map
// it. A missing file is created empty. The file is left open in state.boardFile for the daily
// database to close.

#include "common/run_state.h"

namespace tally {

void LookUpPcboardUser(RunState& state);

}  // namespace tally
