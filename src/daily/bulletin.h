#pragma once
// The "Who Called Today" bulletin, rewritten whole from the daily database in every run that gets
// this far: written beside the old one, flushed and renamed over it, so a caller never sees half a
// bulletin and a failure leaves the old one whole. Shows the last two status lines.

#include "run/run_state.h"

namespace tally {

void WriteBulletin(RunState& state);

}  // namespace tally
