/*
 * Checks the two files a run reads about callers: the exclusion file TALLYDAY.USR and the PCBoard
 * user file named in the settings. Each is opened to read only, and a failure to open it becomes a
 * finding instead of leaving the function. The two treat a missing file differently: without the
 * exclusion file a run fails, while a user file can be made empty by the run if the system allows
 * it.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/run_state.h"
#include "logs/exclusion.h"
#include "logs/pcboard_users.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "run/check_rooms.h"
#include "run/findings.h"

namespace tally::check {

void CheckExclusionFile(RunState& state, Findings& say) {
  const std::string path = platform::HomeFile(state.homeDir, "TALLYDAY.USR");
  std::string bytes;
  try {
    const auto file = state.Open(path, platform::OpenMode::ReadShared);
    bytes = platform::ReadWhole(*file);
  } catch (const platform::Failure& failure) {
    // Missing has its own wording because an empty file is enough to cure it; other codes get the
    // general advice.
    if (failure.code() == platform::kFileNotFound) {
      say.Error(path, "not found: a run that reads a caller's name " + Fails(failure.code(), path) +
                          ": make it; an empty file keeps nobody out");
    } else {
      say.Error(path, RunFails(failure.code(), path) + WhatToDo(failure.code()));
    }
    return;
  }
  const std::string item = ReadExclusionItem(bytes);
  say.Ok(path, item.empty() ? "names nobody: no caller is kept out"
                            : "keeps " + Quoted(item) + " out of the bulletin");
}

void CheckUserFile(RunState& state, Findings& say, std::string_view current) {
  // The path comes from state.config, so the settings must be in place before this call.
  const std::string& path = state.config.userFilePath;
  SayIfRelative(say, path, current);
  std::int64_t size = 0;
  try {
    size = state.Open(path, platform::OpenMode::ReadShared)->Size();
  } catch (const platform::Failure& failure) {
    // An empty path would leave the finding without a file to name, so the line of TALLYDAY.CFG
    // stands in for it.
    const std::string shown = path.empty() ? "(line 4 of TALLYDAY.CFG)" : path;
    // An empty path is always an error, even with the code for a file not found: there is no name
    // under which a run could make the file.
    if (failure.code() != platform::kFileNotFound || path.empty()) {
      say.Error(shown, RunFails(failure.code(), path) + WhatToDo(failure.code()) +
                           " (line 4 of TALLYDAY.CFG)");
      return;
    }
    const platform::Entry entry = state.platform.files.Look(path);
    if (entry.writeCode != 0) {
      say.Error(path, "not found, and a run cannot make it: " + RunFails(entry.writeCode, path) +
                          WhatToDo(entry.writeCode) + " (line 4 of TALLYDAY.CFG)");
    } else {
      say.Warn(path,
               "not found: a run makes it empty, and every caller keeps the city the log "
               "gives; check line 4 of TALLYDAY.CFG");
    }
    return;
  }
  // Only the size is used; no record is read. Two whole records and 5 bytes more give "2 users"
  // and a warning about 5 bytes, and an empty file gives 0 users.
  const auto records = static_cast<std::size_t>(size) / kUserRecordSize;
  const auto rest = static_cast<std::size_t>(size) % kUserRecordSize;
  const std::string users =
      Count(records, "user", "users") + " in " + std::to_string(kUserRecordSize) + "-byte records";
  if (rest != 0) {
    say.Warn(path, users + ", and " + Count(rest, "byte", "bytes") +
                       " more that make no whole record and are never looked at: is it the "
                       "board's user file?");
  } else {
    say.Ok(path, users);
  }
}

}  // namespace tally::check
