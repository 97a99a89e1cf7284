#pragma once
// Everything one run holds: the platform it runs on, the moment it started, the command line, the
// configuration, the session and the status screen with its next row. Each stage writes its own
// fields before the stages that read them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/config.h"
#include "common/session_record.h"
#include "common/status_screen.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"

namespace tally {

// What a run that failed tells the process that started it. Board batch files rely on 0 after
// every run; a service manager shows a run as failed only by a status other than 0.
enum class FailureExit { Zero, ErrorCode };

struct Platform {
  platform::Clock& clock;
  platform::Console& console;
  platform::Files& files;
  FailureExit failureExit = FailureExit::Zero;
};

// What the sysop asked of the run: the board's run after a call, or the one run after installing
// in the middle of a day that counts the calls of today already in a log with no position.
enum class RunMode { AfterACall, CountToday };

// What a stage tells the run: go on, or the run is over (an excluded caller).
enum class Flow { Continue, EndRun };

struct RunState {
  explicit RunState(Platform& p) : platform(p), today(p.clock.Now()) {}

  Platform& platform;
  platform::LocalTime today;  // read once, at the start
  std::string homeDir;
  std::string logPath;
  TimeMode timeMode = TimeMode::Baud;
  RunMode mode = RunMode::AfterACall;
  // The run counted nothing and says why (a --count-today on a day the database holds callers
  // of already): it ends with kRefusedStatus.
  bool refused = false;
  Config config;
  SessionRecord session;
  StatusScreen screen{platform.console};
  std::string currentPath;  // the file the run most recently set out to open
  // The log's length as the analyser read it (its end-of-file marks left out): where the calls
  // this run counts end, and the next run's count of that log begins.
  std::int64_t logEnd = 0;
  // The caller's name as the log writes it, before the cut to 21 (PCBoard): what the user file
  // is searched for.
  std::string logName;
  // The analyser leaves the user file to the caller (the earlier calls of a gap, all looked up in
  // one pass).
  bool lookUpLater = false;
  // The PCBoard user file, left open by the lookup; the daily database closes it first.
  std::unique_ptr<platform::File> boardFile;
  // TALLYDAY.DAT, open and locked from the merge (or the read of a run that merges nothing) until
  // the bulletin is in place.
  std::unique_ptr<platform::File> database;
  // The bytes of TALLYDAY.DAT as the run left them (after a merge: header first and whole
  // records), so that the bulletin need not read the file again; nothing until the database is
  // read, and nothing when a run of another day's call found no file.
  std::optional<std::string> databaseBytes;

  // Sets currentPath and opens the file.
  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) {
    currentPath = path;
    return platform.files.Open(path, mode);
  }
  std::unique_ptr<platform::Replacement> OpenReplacement(const std::string& path) {
    currentPath = path;
    return platform.files.OpenReplacement(path);
  }
};

}  // namespace tally
