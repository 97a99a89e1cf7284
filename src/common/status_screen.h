#pragma once
// The framed status screen: the start screen, one status line per step from row 9 down, the
// exclusion line and the error line.

#include <string_view>

#include "platform/console.h"

namespace tally {

// The status area: the console and the row of its next line. A run sets the row to 9 once the
// command line is accepted; every line adds one.
struct StatusScreen {
  platform::Console& console;
  int row = 9;
};

void DrawStartScreen(platform::Console& console);

// "  ■" in white at column 3 and the text in light cyan, at screen.row, which then advances.
void ShowStatus(StatusScreen& screen, std::string_view text);
// As ShowStatus, with a light red square and " Error:  " before the message.
void ShowError(StatusScreen& screen, std::string_view message);
// "  ■ Excluding <name> from the Callers Bulletin..." in its own colours.
void ShowExclusion(StatusScreen& screen, std::string_view name);

}  // namespace tally
