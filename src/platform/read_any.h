#pragma once
// Reading the whole of a file that a program shows once, from its start to its end, whatever kind
// of file it is: one with a size, or one that gives its bytes only in order and has no positions
// to read at (a pipe, a FIFO, a terminal, a character device, such as /dev/stdin). Failures throw
// Failure with the code of what went wrong.

#include <string>

#include "platform/files.h"

namespace tally::platform {

// The whole of the file at `path`. A file with a size is opened through `files`, as every reader
// of the program opens one (a name that does not exist as written is found without regard to
// case); any other kind of file that exists by that very name is read in order to its end.
std::string ReadAnyFile(Files& files, const std::string& path);

}  // namespace tally::platform
