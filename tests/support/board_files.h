#pragma once
// A whole board in one folder, which is its home folder too, for tests that run or check it as the
// board would: TALLYDAY.CFG naming the bulletin and the user file there by full paths, with the
// board's own colour codes; the log whose last call John Doe ended at 14:47 on 22 December 2026
// (Dec22()), at 2400 from Dallas, after 12 minutes; the PCBoard user file, which knows his city
// as "Dallas, Texas"; and an empty TALLYDAY.USR.

#include <string>

#include "support/board_colors.h"
#include "support/temp_dir.h"

namespace tally::test {

void WriteBoard(const TempDir& dir, Board board);

// The log as the board's command line names it: CALLER, or a Wildcat node's ACTIVITY.1, which the
// run widens to the file's name, ACTIVITY.001.
std::string BoardLogArgument(const TempDir& dir, Board board);
std::string BoardLogFile(const TempDir& dir, Board board);

// The command-line tail that runs the board: the folder, a blank and the log.
std::string BoardTail(const TempDir& dir, Board board);

}  // namespace tally::test
