#include "run/check.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <optional>
#include <string>

#include "common/config.h"
#include "common/run_state.h"
#include "common/upper_case.h"
#include "common/version.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "run/check_rooms.h"
#include "run/command_line.h"
#include "run/findings.h"
#include "run/read_only_files.h"

namespace tally {

namespace check {

namespace {

using platform::EntryKind;

// Every finding, in the order a run meets the files.
void CheckBoard(RunState& state, const CommandLine& line, Findings& say) {
  const std::string current = platform::CurrentFolder();
  platform::Files& files = state.platform.files;
  state.homeDir = line.homeDir;
  state.logPath = line.logPath;
  state.timeMode = line.timeMode;

  SayIfRelative(say, state.homeDir, current, true);
  const platform::Entry home = files.Look(state.homeDir);
  if (home.kind != EntryKind::Folder) {
    say.Error(
        state.homeDir,
        std::string(home.kind == EntryKind::Missing ? "no such folder" : "not a folder") +
            ": the home folder holds TALLYDAY.CFG, and " +
            RunFails(platform::kPathNotFound, platform::HomeFile(state.homeDir, "TALLYDAY.CFG")) +
            ": make it, or fix the command line");
    return;
  }
  say.Ok(state.homeDir, "the home folder");
  if (line.timeSwitchAlone) {
    say.Error("/TIME",
              "the log's path is \"/TIME\" alone: " + RunFails(platform::kInvalidArgument, "") +
                  ": give the log's path before /TIME");
  } else if (line.timeMode == TimeMode::TimeOfCall) {
    say.Ok("/TIME", "the bulletin shows each caller's time of call instead of the speed");
  }

  // The files that reading the log's last call opens come first, so that a failure there is
  // told at the file before the log's line names it. With fewer than fifteen lines in
  // TALLYDAY.CFG, each file that a line names is checked when that line is there.
  const std::optional<ConfigRead> config = CheckConfig(state, say);
  if (config) state.config = config->config;
  const auto hasLine = [&](std::size_t number) { return config && config->lines >= number; };
  const bool wildcat = IsWildcat(state.config);
  CheckExclusionFile(state, say);
  if (hasLine(4) && !wildcat) CheckUserFile(state, say, current);
  if (hasLine(wildcat ? 2 : 4) && !line.timeSwitchAlone && !CheckLog(state, say, current)) {
    say.Plain(
        "A run stops at the log's error above. What follows is what it would meet once "
        "that is mended.");
  }
  CheckDatabase(state, say);
  CheckHistory(state, say);
  CheckPositions(state, say);
  if (hasLine(3)) CheckBulletin(state, say, current);
  CheckErrorLog(state, say);
}

}  // namespace

}  // namespace check

std::optional<std::string> CheckTail(std::string_view rawTail) {
  // For a tail of blanks alone find_first_not_of gives npos, and the minimum with the size then
  // removes everything instead of reaching past the end.
  rawTail.remove_prefix(std::min(rawTail.find_first_not_of(' '), rawTail.size()));
  const std::size_t blank = rawTail.find(' ');
  if (!UpperCaseEquals(rawTail.substr(0, blank), "--CHECK")) return std::nullopt;
  // An empty string and nothing mean different things: "--check" alone still asks for a check,
  // whose tail RunCheck then has to judge, while nothing means that the command line is an
  // ordinary run's.
  if (blank == std::string_view::npos) return std::string();
  // Removes the switch and the one blank behind it: "--check /srv/bbs CALLER" gives "/srv/bbs
  // CALLER". Further blanks stay for NormalizeTail.
  return std::string(rawTail.substr(blank + 1));
}

int RunCheck(std::string_view tail, Platform& platform) {
  check::Findings say(platform.console);
  const auto line = SplitCommandLine(NormalizeTail(tail, platform::CommandLineIsUpperCased()));
  if (!line) {
    say.Plain("Usage: tallyday --check HOMEDIR LOGPATH [/TIME]");
    platform.console.Finish();
    return kCheckUsage;
  }
  // The run's own steps read the board through files that open everything to read only, with a
  // screen that shows nothing; the findings alone reach the console.
  check::ReadOnlyFiles files(platform.files);
  platform::NoConsole quiet;
  Platform checked{platform.clock, quiet, files};
  RunState state(checked);
  say.Plain("TallyDay " + std::string(kVersion) + " --check on " +
            platform::FormatDate(state.today) + ", in the current folder " +
            platform::CurrentFolder());
  try {
    check::CheckBoard(state, *line, say);
  } catch (const platform::Failure& failure) {
    say.Error(state.currentPath,
              "the check itself failed: error " + std::to_string(failure.code()) + " (" +
                  platform::ErrorMessage(failure.code(), state.currentPath) + ")");
  } catch (const std::bad_alloc&) {
    say.Error(state.currentPath, "the check itself ran out of memory");
  }
  std::string result =
      say.errors() == 0 ? std::string("No errors")
                        : check::Count(static_cast<std::size_t>(say.errors()), "error", "errors");
  result += ", " + check::Count(static_cast<std::size_t>(say.warnings()), "warning", "warnings");
  result += say.errors() == 0 ? ": a run would succeed." : ": a run would fail.";
  say.Plain(result);
  platform.console.Finish();
  return say.errors() == 0 ? kCheckPassed : kCheckFailed;
}

}  // namespace tally
