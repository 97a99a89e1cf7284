#pragma once
// The command-line tail: the home directory, one blank, the board's log, and an optional "/TIME"
// at the very end.

#include <optional>
#include <string>
#include <string_view>

#include "common/config.h"

namespace tally {

struct CommandLine {
  std::string homeDir;
  std::string logPath;
  TimeMode timeMode = TimeMode::Baud;
  // The log argument was "/TIME" alone: too short to lose the switch and the character before it.
  bool timeSwitchAlone = false;
};

// The tail as the run reads it: cut at the first CR or NUL, leading blanks dropped, and
// upper-cased where the system's file names ignore case (`upperCase`).
std::string NormalizeTail(std::string_view raw, bool upperCase);

// The rest of the tail after `option` (upper case, "--CHECK"), when its first word is that option
// in any case; leading blanks before it are dropped.
std::optional<std::string> OptionTail(std::string_view rawTail, std::string_view option);

// Splits a normalised tail at its first blank. No blank: no command line (the usage screen).
std::optional<CommandLine> SplitCommandLine(std::string_view tail);

}  // namespace tally
