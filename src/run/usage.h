#pragma once
// The usage screen, written into the start screen's frame when the command line has no blank.

#include "platform/console.h"

namespace tally {

void ShowUsage(platform::Console& console);

}  // namespace tally
