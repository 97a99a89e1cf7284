#pragma once
// The PCBoard caller log, read backward in 64-byte lines from its end until the call that has just
// ended is gathered. Fills state.session, checks the exclusion file, looks the caller up in the
// user file (which it leaves open in state.boardFile) and returns; failures throw.

#include "common/run_state.h"

namespace tally {

Flow AnalyzePcboardLog(RunState& state);

}  // namespace tally
