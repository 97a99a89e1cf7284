#pragma once
// How the Windows build turns its raw command line into the tail the run is given. Only
// process_windows.cpp and its test use this; the rest of the program calls CommandLineTail.

#include <string>
#include <string_view>

namespace tally::platform {

// The text of `commandLine` after the program's name and the blanks and tabs that end it, in code
// page 437; a character that code page lacks becomes '?'. The name ends at the first blank or tab
// outside double quotes, the quotes themselves being dropped.
std::string TailOfCommandLine(std::wstring_view commandLine);

}  // namespace tally::platform
