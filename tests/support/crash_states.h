#pragma once
// What a power cut can leave of a run's files. From the files as a run found them, all on disk,
// and the journal a RecordingFiles kept of the run, ForEachCrashState builds for every cut (the
// power gone after the journal's first `cut` operations) the files as they may be found when it
// comes back, under what POSIX promises and no more:
// - a write or a truncation since its file's last flush may be there or not, each on its own;
// - a write since then may be there in part: any set of its 512-byte sectors (each prefix and each
//   sector alone, for a write of more than six), at the file's old length or its new one, where
//   the bytes never written read as zeros; with every other change there, none, or those before;
// - a name made, renamed or removed in a folder since that folder's last flush may be changed or
//   not, each on its own; a file no durable name leads to is gone.
// Every combination is built while a cut leaves at most kMaxCombined such changes; beyond that,
// all of them lost, all kept, and each one alone lost or alone kept. A replacement that is not in
// place is a new file beside its target, renamed over it by its commit; one in place empties its
// target at its first write, and that emptying is on disk before any new byte is.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/recording_files.h"

namespace tally::test {

// The files by their paths, as MemoryFiles::Contents gives them.
using FileMap = std::map<std::string, std::string>;

inline constexpr std::size_t kMaxCombined = 12;

// Calls `check` once for each different state of each cut, 0 to the journal's size, in order;
// returns how many states it was called for.
std::size_t ForEachCrashState(const FileMap& before, const std::vector<FileOperation>& journal,
                              const std::function<void(std::size_t cut, const FileMap&)>& check);

// The files after the whole journal with nothing lost: what the files underneath hold after the
// run, where the journal tells the run's file system history right.
FileMap Replayed(const FileMap& before, const std::vector<FileOperation>& journal);

}  // namespace tally::test
