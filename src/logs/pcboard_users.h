#pragma once
// The PCBoard user file: 400-byte records, name in bytes 1-25, city in bytes 26-49. A caller found
// there gets the stored city. The file is mapped, or read in blocks where the system will not map
// it. A missing file is created empty. The file is left open in state.boardFile for the daily
// database to close.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_state.h"

namespace tally {

// The size of one user's record; a short record at the end of the file is never compared.
inline constexpr std::size_t kUserRecordSize = 400;

// Looks up the caller of state.session, whose name the log gave as `logName` (before the cut to
// 21): a record matches when its bytes 1-21, upper-cased, are the session's nameKey; for a
// `logName` longer than 21, when its bytes 1-25, upper-cased, are `logName` upper-cased and cut or
// blank-padded to 25.
void LookUpPcboardUser(RunState& state, std::string_view logName);

// A caller to look up: the name as the log gave it, and the session's nameKey.
struct UserName {
  std::string logName;
  std::string nameKey;
};

// The cities of many callers in one pass over the user file, each as LookUpPcboardUser finds it
// (the first record that matches); nothing for a caller the file does not know. Opens the file as
// the lookup does (currentPath is its path), unless the run's own lookup left it open in
// state.boardFile, shows nothing and leaves nothing more open.
std::vector<std::optional<std::string>> FindPcboardCities(RunState& state,
                                                          std::span<const UserName> names);

}  // namespace tally
