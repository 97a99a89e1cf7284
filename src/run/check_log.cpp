#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "common/run_state.h"
#include "common/session_record.h"
#include "logs/wildcat_log.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "run/check_rooms.h"
#include "run/earlier_calls.h"
#include "run/findings.h"

namespace tally::check {

using platform::EntryKind;

namespace {

// "JOHN DOE from Dallas, TX, time of call 1447, at 2400, 12 minutes".
std::string CallText(const SessionRecord& session) {
  std::string from = session.from;
  from.erase(from.find_last_not_of(' ') + 1);
  std::string text = session.name;
  text.erase(text.find_last_not_of(' ') + 1);
  if (!from.empty()) text += " from " + from;
  text += ", time of call " + session.timeOfCall;
  text += session.baud == 0 ? ", a local login" : ", at " + std::to_string(session.baud);
  text += ", " + std::to_string(static_cast<long long>(session.minutes)) + " minutes";
  return text;
}

// The analyser's own failures: the log's last call cannot be read.
std::string LogFaultHint(int code) {
  switch (code) {
    case platform::kBadRecordNumber:
      return ": the log is too short to hold a call (a new log: the board's first call fills it), "
             "or a Wildcat log begins with an empty line";
    case platform::kInvalidArgument:
    case platform::kOverflow:
      return ": a line of the last call lacks a mark the board writes in it; look at the end of "
             "the log";
    default: return WhatToDo(code);
  }
}

// The log's last call as the run's analyser reads it, on the files read only and a screen that
// shows nothing. Leaves the session and the log's end in `state`; false when the run would fail.
bool CheckLastCall(RunState& state, Findings& say) {
  RunState run(state.platform);
  Flow flow = Flow::Continue;
  try {
    flow = AnalyzeAsARunOf(state, run);
  } catch (const platform::Failure& failure) {
    const std::string& at = run.currentPath;
    if (at == state.logPath) {
      say.Error(at, "its last call cannot be read: " + RunFails(failure.code(), at) +
                        LogFaultHint(failure.code()));
    } else {
      // The file's own line, above, tells what is wrong with it.
      std::string name = run.session.name;
      name.erase(name.find_last_not_of(' ') + 1);
      say.Error(state.logPath,
                (name.empty() ? "a run reading its last call "
                              : "its last call is " + Quoted(name) + "'s, and a run reading it ") +
                    Fails(failure.code(), at));
    }
    return false;
  }
  state.session = run.session;
  state.logEnd = run.logEnd;
  const SessionRecord& session = run.session;
  if (flow == Flow::EndRun) {
    say.Ok(state.logPath, "its last call is " + Quoted(session.name) +
                              "'s, whom TALLYDAY.USR keeps out: a run stops there and counts "
                              "nothing");
  } else if (session.notToday) {
    say.Ok(state.logPath, "its last call ended at " + session.timeOfCall +
                              " on another day: a run counts nothing of it, and greets the "
                              "day's first caller while the day has none");
  } else if (!session.sessionFound) {
    say.Ok(state.logPath,
           "no caller's call at its end (a caller who hung up before logging in, or no call "
           "yet): a run counts nothing of it");
  } else {
    say.Ok(state.logPath, "its last call, as a run counts it: " + CallText(session));
  }
  return true;
}

// The other nodes' activity logs beside a Wildcat log that is not there: the same name with
// another node's number, as a run widens it (ACTIVITY.002 beside a missing ACTIVITY.003).
std::vector<std::string> OtherNodesLogs(RunState& state) {
  std::vector<std::string> others;
  const std::string& path = state.logPath;
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || path.size() - dot != 4) return others;
  const std::string stem = path.substr(0, dot + 1);
  for (int node = 1; node <= 999; ++node) {
    std::string number = std::to_string(node);
    number.insert(0, 3 - number.size(), '0');
    const std::string other = stem + number;
    if (other == path) continue;
    if (state.platform.files.Look(other).kind == EntryKind::File) others.push_back(other);
  }
  return others;
}

// A Wildcat log that is not there, beside other nodes' logs: the node's number is likely wrong,
// and a run would make an empty log of that number.
void SayOtherNodesLogs(RunState& state, Findings& say) {
  const std::vector<std::string> others = OtherNodesLogs(state);
  if (others.empty()) return;
  constexpr std::size_t kNamed = 4;
  std::string named;
  for (std::size_t i = 0; i < others.size() && i < kNamed; ++i) {
    named += (i == 0 ? "" : ", ") + others[i];
  }
  if (others.size() > kNamed) named += ", and " + std::to_string(others.size() - kNamed) + " more";
  say.Warn(state.logPath, "not there, but other nodes' activity logs are (" + named +
                              "): a run would make this one, empty; is the node's number on the "
                              "command line right?");
}

}  // namespace

bool CheckLog(RunState& state, Findings& say, std::string_view current) {
  const bool wildcat = IsWildcat(state.config);
  if (wildcat) {
    const std::string given = state.logPath;
    try {
      WidenLogExtension(state);
    } catch (const platform::Failure& failure) {
      say.Error(given, "its file name has no dot: " + RunFails(failure.code(), given) +
                           ": give the node's activity log with its number as the extension "
                           "(ACTIVITY.1)");
      return false;
    }
    if (state.logPath != given) {
      say.Ok(given, "read as " + state.logPath +
                        ": a Wildcat run fills the extension to three "
                        "digits");
    }
  }
  SayIfRelative(say, state.logPath, current);
  try {
    const auto log = state.Open(state.logPath, platform::OpenMode::ReadShared);
    say.Ok(state.logPath,
           std::string(wildcat ? "the Wildcat activity log" : "the PCBoard caller log") + ", " +
               Count(static_cast<std::size_t>(log->Size()), "byte", "bytes") + ", readable");
  } catch (const platform::Failure& failure) {
    if (wildcat && failure.code() == platform::kFileNotFound) {
      say.Error(state.logPath, "not found: a Wildcat run makes it empty and then " +
                                   RunFails(platform::kBadRecordNumber, state.logPath) +
                                   ": check the path and the node's number");
      SayOtherNodesLogs(state, say);
    } else {
      say.Error(state.logPath, RunFails(failure.code(), state.logPath) + WhatToDo(failure.code()));
    }
    return false;
  }
  return CheckLastCall(state, say);
}

}  // namespace tally::check
