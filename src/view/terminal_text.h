#pragma once
// The display pieces as text for standard output, in UTF-8 with LF line ends: with ANSI colour
// sequences for a terminal, or plain for a pipe or a file. A pause shows as a marker and does not
// wait; in plain text a clear shows as nothing.

#include <string>
#include <string_view>
#include <vector>

#include "view/display_text.h"

namespace tally {

enum class TerminalStyle { Ansi, Plain };

// The SGR sequence that selects DOS `foreground` (0-15) on DOS `background` (0-7), attributes
// reset first: ANSI numbers the colours in another order (its 1 is red, DOS's is blue).
std::string AnsiColor(int foreground, int background);

// "[MORE]" for "@MORE@": what the screen shows where the board would wait for a key.
std::string PauseMarker(std::string_view macro);

std::string RenderTerminalText(const std::vector<DisplayPiece>& pieces, TerminalStyle style);

}  // namespace tally
