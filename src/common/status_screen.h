#pragma once
// The framed status screen: the start screen, one status line per step from row 9 down, the
// exclusion line and the error line.

#include <string_view>

#include "common/run_state.h"
#include "platform/console.h"

namespace tally {

void DrawStartScreen(platform::Console& console);

// "  ■" in white at column 3 and the text in light cyan, at state.statusRow, which then advances.
void ShowStatus(RunState& state, std::string_view text);
// As ShowStatus, with a light red square and " Error:  " before the message.
void ShowError(RunState& state, std::string_view message);
// "  ■ Excluding <name> from the Callers Bulletin..." in its own colours.
void ShowExclusion(RunState& state, std::string_view name);

}  // namespace tally
