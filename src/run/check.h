#pragma once
// tallyday --check HOMEDIR LOGPATH [/TIME]: a board's set-up as a run with that command line would
// find it, before the board runs it. Nothing is written or made: every file is opened to read
// only, and where the run would write or make one, the check asks the system whether it could.
// Each finding is one line on the console, "ok", "warning" or "error", the file's path and what
// a run does there (and what to do about it); a last line counts the errors and warnings.

#include <optional>
#include <string>
#include <string_view>

#include "common/run_state.h"

namespace tally {

// The exit status of a check: no error (a run would succeed), an error (a run would fail), or a
// command line without a log.
inline constexpr int kCheckPassed = 0;
inline constexpr int kCheckFailed = 1;
inline constexpr int kCheckUsage = 2;

// The rest of a command-line tail whose first word is --check, in any case (a DOS or Windows
// command line is upper-cased); nothing for any other tail.
std::optional<std::string> CheckTail(std::string_view rawTail);

// Checks the board that `tail` names, as the run takes a tail. The clock gives today, the
// findings go to the console; `platform.files` is only read and asked.
int RunCheck(std::string_view tail, Platform& platform);

}  // namespace tally
