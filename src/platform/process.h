#pragma once
// The process a program runs in: the command-line tail as the system hands it over, and the
// process-wide settings a run relies on.

#include <string>

namespace tally::platform {

// POSIX joins the arguments with single blanks; Windows takes the raw command line.
std::string CommandLineTail(int argc, char** argv);

// Makes the system report faults to the run instead of ending the process: a write past a
// file-size limit fails as a full disk, and a write to a closed pipe (a journal that went away)
// fails without killing a run before its call is in the database. A standard input, output or
// error the program was started without is opened on the null device, so that no file of the run
// takes its place. Called once by each main, before anything else.
void PrepareProcess();

}  // namespace tally::platform
