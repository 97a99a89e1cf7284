#pragma once
// TALLYDAY.USR names the one user kept out of the bulletin. CheckExclusion opens it (a missing file
// throws Failure(kFileNotFound)), compares its first item with the caller's full name and, on a
// match, shows the exclusion line and tells the run to end.

#include <string>
#include <string_view>

#include "common/run_state.h"

namespace tally {

// The first item of the file's bytes: blanks, tabs and line feeds before it skipped; a quoted item
// runs to the next double quote; otherwise it ends at a comma, a CR, an LF or the end of the text
// and loses its trailing blanks. An end-of-file mark (byte 26) ends the text. Empty when the file
// names nobody.
std::string ReadExclusionItem(std::string_view bytes);

// Flow::EndRun when the first item, upper-cased, equals `name` (the full name) upper-cased; the
// exclusion line is then on the screen.
Flow CheckExclusion(RunState& state, std::string_view name);

}  // namespace tally
