#pragma once
// The version of the three programs, and the one line that each prints for --version: its name,
// a blank and the version, as CMake's project gives it ("tallyday-view 2.0.0").

#include <string>
#include <string_view>
#include <vector>

namespace tally {

extern const std::string_view kVersion;

// True when `args`, the arguments after the program's name, are --version alone, in any case: on
// DOS and Windows a command line is often typed or passed on in capitals.
bool AsksForVersion(const std::vector<std::string>& args);

// `program`, a blank, the version and a line feed.
std::string VersionLine(std::string_view program);

}  // namespace tally
