#pragma once
// How this system writes paths: the separator between the home directory and the program's own
// file names, whether the command line is upper-cased (DOS and Windows) or kept (POSIX), and which
// paths are taken from the current folder.

#include <string>
#include <string_view>

namespace tally::platform {

// `home` + the separator + `name`, with nothing else added ("C:\SC" + "TALLYDAY.CFG").
std::string HomeFile(std::string_view home, std::string_view name);

// True where file names ignore case, so the whole command line is upper-cased.
bool CommandLineIsUpperCased();

// Whether the system takes `path` from the current folder (on DOS and Windows also a path from the
// root of the current drive, "\PCB\CALLER", or from a drive's current folder, "C:CALLER"). An
// empty path is none.
bool IsRelativePath(std::string_view path);

// The process's current folder, which relative paths are taken from; empty when the system cannot
// tell it (a folder removed since).
std::string CurrentFolder();

}  // namespace tally::platform
