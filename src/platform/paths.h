#pragma once
// How this system writes paths: the separator between the home directory and the program's own
// file names, and whether the command line is upper-cased (DOS and Windows) or kept (POSIX).

#include <string>
#include <string_view>

namespace tally::platform {

// `home` + the separator + `name`, with nothing else added ("C:\SC" + "TALLYDAY.CFG").
std::string HomeFile(std::string_view home, std::string_view name);

// True where file names ignore case, so the whole command line is upper-cased.
bool CommandLineIsUpperCased();

}  // namespace tally::platform
