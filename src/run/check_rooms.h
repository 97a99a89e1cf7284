#pragma once
// The checks of tallyday --check, one for each kind of file a run meets; `CheckBoard` (check.cpp)
// calls them in the order a run meets the files. Each reads through the state's files, which open
// everything to read only (read_only_files.h), and tells what it finds as lines of `say`; none
// writes or makes a file. A failure of the check itself is thrown, as a run's is.

#include <cstddef>
#include <optional>
#include <string_view>

#include "common/config.h"
#include "common/run_state.h"
#include "run/findings.h"

namespace tally::check {

// ---- The configuration (check_config.cpp) ----

// TALLYDAY.CFG as the check read it: its settings, and how many of the fifteen lines it has (the
// settings of the lines it lacks are empty).
struct ConfigRead {
  Config config;
  std::size_t lines = 0;
};

// Reads and tells TALLYDAY.CFG; nothing when it cannot be read. With fewer than fifteen lines a
// run fails there, and the check goes on with the lines there are.
std::optional<ConfigRead> CheckConfig(RunState& state, Findings& say);

// ---- The log (check_log.cpp) ----

// The log: its path after widening, that it is there and can be read, and its last call. Leaves
// the session and the log's end in `state`; false when a run fails at the log.
bool CheckLog(RunState& state, Findings& say, std::string_view current);

// ---- The other files a run reads (check_inputs.cpp) ----

// TALLYDAY.USR: there and readable, and whom it keeps out.
void CheckExclusionFile(RunState& state, Findings& say);

// The PCBoard user file of line 4: there or made empty, and its whole records.
void CheckUserFile(RunState& state, Findings& say, std::string_view current);

// ---- The files a run writes (check_outputs.cpp) ----

// TALLYDAY.DAT: there or not, readable and writable, whole records, its day. Leaves its bytes in
// state.databaseBytes.
void CheckDatabase(RunState& state, Findings& say);

// The bulletin of line 3: whether a run can write it, and how it takes the old one's place.
void CheckBulletin(RunState& state, Findings& say, std::string_view current);

// ERROR.LOG: whether a run's failure can be recorded there.
void CheckErrorLog(RunState& state, Findings& say);

// ---- The history (check_history.cpp) ----

// TALLYDAY.HST and TALLYDAY.HSP, when they are there.
void CheckHistory(RunState& state, Findings& say);

// ---- The positions (check_positions.cpp) ----

// TALLYDAY.POS: the run writes it whole before it changes TALLYDAY.DAT; when it is there, it must
// be as the program writes it and fit the database. Then the calls of the log that the next run
// counts besides its last, or leaves out.
void CheckPositions(RunState& state, Findings& say);

}  // namespace tally::check
