#pragma once
// What a small tool needs to know about the terminal and the process it runs in, for programs
// that write to standard output themselves rather than through a Console. None of these fail.

#include <string>

namespace tally::platform {

// True when standard output is a terminal (a console window on Windows), not a pipe or a file.
bool StandardOutputIsTerminal();

// Makes standard output take bytes as they are written: UTF-8 text with ANSI colour sequences and
// LF line ends. Nothing to do on POSIX; on Windows it switches the console to UTF-8 and to
// terminal sequences and stops the C library from turning LF into CR LF.
void PrepareStandardOutput();

// True when the process runs with the rights of the super-user (root); never on Windows.
bool RunsAsSuperUser();

// Runs `commandLine` through the system's shell and waits for it. Returns its exit status, or -1
// when it did not end by exiting (killed by a signal, no shell).
int RunShellCommand(const std::string& commandLine);

}  // namespace tally::platform
