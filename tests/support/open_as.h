#pragma once
// For tables of opens that fail: a file opened in one of the open modes, or as a replacement,
// which is no open mode but fails at its open the same way.

#include <optional>
#include <string>

#include "platform/files.h"

namespace tally::test {

// An open mode, or nothing for a replacement.
using Opening = std::optional<platform::OpenMode>;
inline constexpr std::nullopt_t kReplacement = std::nullopt;

// The mode's name as the code spells it, for a row's trace: "ReadShared", "Records", ...
inline const char* ModeName(platform::OpenMode mode) {
  switch (mode) {
    case platform::OpenMode::ReadShared: return "ReadShared";
    case platform::OpenMode::Records: return "Records";
    case platform::OpenMode::Append: return "Append";
    case platform::OpenMode::ExistingRecords: return "ExistingRecords";
  }
  return "an open mode of no name";
}
// The same, or "a replacement".
inline const char* OpeningName(Opening opening) {
  return opening ? ModeName(*opening) : "a replacement";
}

// Opens `path` as `opening` says, and closes it again.
inline void OpenAs(platform::Files& files, const std::string& path, Opening opening) {
  if (opening) {
    files.Open(path, *opening);
  } else {
    files.OpenReplacement(path);
  }
}

}  // namespace tally::test
