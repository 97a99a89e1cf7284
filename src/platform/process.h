#pragma once
// The command-line tail as the system hands it over: the text after the program's name.

#include <string>

namespace tally::platform {

// POSIX joins the arguments with single blanks; Windows takes the raw command line.
std::string CommandLineTail(int argc, char** argv);

}  // namespace tally::platform
