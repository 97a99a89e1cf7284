#include "run/check.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/calendar.h"
#include "common/config.h"
#include "common/upper_case.h"
#include "common/version.h"
#include "daily/bulletin_text.h"
#include "daily/caller_record.h"
#include "daily/daily_database.h"
#include "daily/history.h"
#include "daily/log_positions.h"
#include "logs/exclusion.h"
#include "logs/pcboard_log.h"
#include "logs/pcboard_users.h"
#include "logs/wildcat_log.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "run/command_line.h"
#include "run/earlier_calls.h"
#include "run/read_config.h"

namespace tally {

namespace {

using platform::EntryKind;
using platform::ReplacementLook;

// ---- The files as the check sees them ----

// The empty file that a run's open makes where there is none.
class EmptyFile final : public platform::ReadOnlyFile {
 public:
  std::int64_t Size() override { return 0; }
  std::size_t ReadAt(std::int64_t, char*, std::size_t) override { return 0; }
  bool Created() const override { return true; }
};

// The files opened to read only, whatever a run would open them for, so that the run's own
// readers can read them in the check. A file that the run's open would make when it is missing is
// looked at instead: the open gives the empty file the run would make, or fails as the run's
// would. Nothing is appended (ERROR.LOG), replaced or flushed.
class ReadOnlyFiles final : public platform::Files {
 public:
  explicit ReadOnlyFiles(platform::Files& files) : files_(files) {}

  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override {
    if (mode == platform::OpenMode::Append) platform::Fail(platform::kPermissionDenied);
    if (mode == platform::OpenMode::ReadShared) {
      return files_.Open(path, platform::OpenMode::ReadShared);
    }
    try {
      return files_.Open(path, platform::OpenMode::ReadShared);
    } catch (const platform::Failure& failure) {
      if (failure.code() != platform::kFileNotFound) throw;
    }
    if (mode == platform::OpenMode::ExistingRecords) return nullptr;
    const platform::Entry entry = files_.Look(path);
    if (entry.writeCode != 0) platform::Fail(entry.writeCode);
    return std::make_unique<EmptyFile>();
  }
  std::unique_ptr<platform::Replacement> OpenReplacement(const std::string&) override {
    platform::Fail(platform::kPermissionDenied);
  }
  void FlushFolder(const std::string&) override {}
  platform::Entry Look(const std::string& path) override { return files_.Look(path); }
  platform::ReplacementLook LookAtReplacement(const std::string& path) override {
    return files_.LookAtReplacement(path);
  }

 private:
  platform::Files& files_;
};

// ---- The findings ----

enum class Level { Ok, Warning, Error };

// The lines of the check on the console: the level's word in a column of its own, the path, a
// colon and the finding.
class Findings {
 public:
  explicit Findings(platform::Console& console) : console_(console) {}

  void Say(Level level, std::string_view path, std::string_view text) {
    static constexpr std::string_view kWords[] = {"ok      ", "warning ", "error   "};
    static constexpr int kColors[] = {10, 14, 12};
    const auto index = static_cast<std::size_t>(level);
    std::string line(kWords[index]);
    // An empty path (a log argument of blanks alone, an empty line of TALLYDAY.CFG) is named so.
    line += path.empty() ? "(an empty path)" : path;
    line += ": ";
    line += text;
    console_.Write(line, kColors[index]);
    console_.EndLine();
    if (level == Level::Warning) ++warnings_;
    if (level == Level::Error) ++errors_;
  }
  void Ok(std::string_view path, std::string_view text) { Say(Level::Ok, path, text); }
  void Warn(std::string_view path, std::string_view text) { Say(Level::Warning, path, text); }
  void Error(std::string_view path, std::string_view text) { Say(Level::Error, path, text); }

  // A line of its own, with no level.
  void Plain(std::string_view text) {
    console_.Write(text, 15);
    console_.EndLine();
  }

  int errors() const { return errors_; }
  int warnings() const { return warnings_; }

 private:
  platform::Console& console_;
  int errors_ = 0;
  int warnings_ = 0;
};

// "fails with error 53 (File /srv/bbs/CALLER not found)": the code and the message as the run's
// screen and ERROR.LOG show them.
std::string Fails(int code, std::string_view path) {
  return "fails with error " + std::to_string(code) + " (" + platform::ErrorMessage(code, path) +
         ")";
}
std::string RunFails(int code, std::string_view path) {
  return "a run " + Fails(code, path);
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string Count(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// What to do about a failure of the kind `code` at a file, in a sysop's words; nothing where the
// message says it all.
std::string WhatToDo(int code) {
  switch (code) {
    case platform::kFileNotFound: return ": make it, or fix its path";
    case platform::kPathNotFound: return ": its folder does not exist; make it, or fix the path";
    case platform::kPermissionDenied: return ": let the user that runs the program use it";
    case platform::kPathFileAccessError: return ": a folder stands where the file belongs";
    case platform::kBadFileName:
    case platform::kBadFileNameOrNumber: return ": the system refuses the name; fix the path";
    default: return "";
  }
}

// A relative path is taken from the current folder, as on DOS: where the board's batch file
// stands when it starts the program. For every path but the home folder's own, that it is not
// taken from the home folder is the surprise.
void SayIfRelative(Findings& say, std::string_view path, std::string_view current,
                   bool homeFolder = false) {
  if (!platform::IsRelativePath(path)) return;
  say.Warn(path, "relative, so taken from the current folder (" +
                     (current.empty() ? std::string("which the system cannot tell")
                                      : std::string(current)) +
                     (homeFolder ? "), as on DOS" : "), as on DOS, not from the home folder") +
                     ": the board's batch file must start the program there, or give the full "
                     "path");
}

// ---- TALLYDAY.CFG ----

struct ConfigLine {
  const char* meaning;
  bool color;
};

constexpr ConfigLine kConfigLineMeanings[kConfigLines] = {
    {"the bulletin's title", false},
    {"the board type", false},
    {"the bulletin's path", false},
    {"the PCBoard user file's path", false},
    {"the title's colour", true},
    {"the frame's colour", true},
    {"the Name column's colour", true},
    {"the From column's colour", true},
    {"the third column's colour (Baud, or Time with /TIME)", true},
    {"the Calls column's colour", true},
    {"the Time column's colour (minutes online)", true},
    {"the Msg column's colour", true},
    {"the Ups column's colour", true},
    {"the Dns column's colour", true},
    {"the Stat column's colour", true},
};

std::string_view BoardName(CodeSet codes) {
  return codes == CodeSet::Wildcat ? "Wildcat" : "PCBoard";
}

// The code that writes the colours of `colors` in the other board's form.
std::string CodeText(CodeColors colors, CodeSet codes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const char background = kDigits[colors.background & 15];
  const char foreground = kDigits[colors.foreground & 15];
  if (codes == CodeSet::Pcboard) return {'@', 'X', background, foreground};
  return {'@', background, foreground, '@'};
}

// Whether `text` is nothing but colour codes of `codes`, one after another.
bool IsCodesOnly(std::string_view text, CodeSet codes) {
  for (std::size_t at = 0; at < text.size(); at += kColorCodeSize) {
    if (!ColorCodeAt(text.substr(at), codes)) return false;
  }
  return true;
}

// A colour line is copied in front of what it colours, and the board turns its own codes into
// colours: anything else shows on the board as text.
void CheckColorLine(Findings& say, const std::string& path, std::string_view head,
                    std::string_view text, CodeSet codes) {
  const CodeSet other = codes == CodeSet::Pcboard ? CodeSet::Wildcat : CodeSet::Pcboard;
  const std::string line = std::string(head) + Quoted(text);
  if (text.empty()) {
    say.Ok(path, line + ", empty: writes no code");
  } else if (IsCodesOnly(text, codes)) {
    say.Ok(path, line);
  } else if (IsCodesOnly(text, other)) {
    say.Warn(path, line + " is a " + std::string(BoardName(other)) + " colour code, which a " +
                       std::string(BoardName(codes)) + " board shows as text: write " +
                       Quoted(CodeText(*ColorCodeAt(text, other), codes)) + " instead");
  } else {
    say.Warn(path, line + " is not a " + std::string(BoardName(codes)) + " colour code (" +
                       (codes == CodeSet::Pcboard ? "\"@X0E\"" : "\"@0E@\"") +
                       " and the like): the bulletin carries it as it stands, and the board "
                       "shows as text what is not a code");
  }
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Whether a path of TALLYDAY.CFG begins or ends with a blank: a run takes the line as it stands,
// so the blank is part of the name of the file it opens or makes.
bool HasOuterBlank(std::string_view text) {
  return !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
}

std::string WithoutOuterBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The lines of TALLYDAY.CFG one by one, with their meanings.
void SayConfigLines(Findings& say, const std::string& path, const std::vector<std::string>& lines,
                    std::optional<CodeSet> codes) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i];
    const std::string head =
        "line " + std::to_string(i + 1) + ", " + kConfigLineMeanings[i].meaning + ": ";
    if (kConfigLineMeanings[i].color && codes) {
      CheckColorLine(say, path, head, text, *codes);
      continue;
    }
    std::string line = head + Quoted(text);
    if (i == 0 && text.size() > kTitleWidth) {
      say.Warn(path,
               line + ": only its first " + std::to_string(kTitleWidth) + " characters are shown");
      continue;
    }
    if (i == 1) {
      Config board;
      board.boardType = text;
      const CodeSet set = CodeSetOf(board);
      std::string bare = UpperCase(text);
      bare.erase(0, bare.find_first_not_of(' '));
      bare.erase(bare.find_last_not_of(' ') + 1);
      if (set == CodeSet::Pcboard && bare == "WILDCAT") {
        say.Warn(path, line +
                           " selects PCBoard: only WILDCAT with no blank before or after it, "
                           "in any case, selects Wildcat");
        continue;
      }
      line += set == CodeSet::Wildcat ? ", a Wildcat board" : ", a PCBoard board";
      if (set == CodeSet::Pcboard && bare != "PCBOARD") line += " (anything but WILDCAT is)";
    }
    if (i == 3 && codes == CodeSet::Wildcat) {
      say.Ok(path, line + ", not used on a Wildcat board");
      continue;
    }
    if ((i == 2 || i == 3) && HasOuterBlank(text)) {
      say.Warn(path, line +
                         " begins or ends with a blank, which a run keeps as part of the path: " +
                         "it opens " + Quoted(text) + ", not " + Quoted(WithoutOuterBlanks(text)) +
                         "; take the blank out");
      continue;
    }
    say.Ok(path, line);
  }
}

// TALLYDAY.CFG as the check read it: its settings, and how many of the fifteen lines it has (the
// settings of the lines it lacks are empty).
struct ConfigRead {
  Config config;
  std::size_t lines = 0;
};

// The settings of the lines there are, of fewer than fifteen.
Config PartConfig(const std::vector<std::string>& lines) {
  Config config;
  std::string* const fields[] = {&config.title, &config.boardType, &config.bulletinPath,
                                 &config.userFilePath};
  for (std::size_t i = 0; i < lines.size() && i < std::size(fields); ++i) *fields[i] = lines[i];
  return config;
}

// Reads and tells TALLYDAY.CFG; nothing when it cannot be read. With fewer than fifteen lines a
// run fails there, and the check goes on with the lines there are.
std::optional<ConfigRead> CheckConfig(RunState& state, Findings& say) {
  std::string bytes;
  try {
    bytes = ReadConfigBytes(state);
  } catch (const platform::Failure& failure) {
    say.Error(state.currentPath,
              RunFails(failure.code(), state.currentPath) +
                  (failure.code() == platform::kFileNotFound
                       ? ": make it, fifteen lines (see tallyday(1), CONFIGURATION)"
                       : WhatToDo(failure.code())));
    return std::nullopt;
  }
  const std::string& path = state.currentPath;
  const std::vector<std::string> lines = ConfigLines(bytes, kConfigLines + 1);
  if (lines.size() < kConfigLines) {
    say.Error(path, Count(lines.size(), "line", "lines") +
                        ", and a run needs fifteen: " + RunFails(platform::kInputPastEnd, path) +
                        ": add line " + std::to_string(lines.size() + 1) + ", " +
                        kConfigLineMeanings[lines.size()].meaning +
                        (lines.size() + 1 < kConfigLines ? ", and the lines after it" : ""));
    SayConfigLines(say, path, lines, std::nullopt);
    say.Plain("A run stops at this error. The check goes on with the " +
              Count(lines.size(), "line", "lines") +
              " there are: what follows is what a run would meet once the file is whole.");
    return ConfigRead{PartConfig(lines), lines.size()};
  }
  say.Ok(path, lines.size() > kConfigLines
                   ? "more than fifteen lines: a run reads the first fifteen, and never the rest"
                   : "fifteen lines");
  const Config config = ParseConfig(bytes);
  SayConfigLines(say, path, {lines.begin(), lines.begin() + kConfigLines}, CodeSetOf(config));
  return ConfigRead{config, kConfigLines};
}

// ---- The log ----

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

// The log: its path after widening, that it is there and can be read, and its last call. False
// when a run fails at the log.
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

// ---- The other files a run reads ----

void CheckExclusionFile(RunState& state, Findings& say) {
  const std::string path = platform::HomeFile(state.homeDir, "TALLYDAY.USR");
  std::string bytes;
  try {
    const auto file = state.Open(path, platform::OpenMode::ReadShared);
    bytes = platform::ReadWhole(*file);
  } catch (const platform::Failure& failure) {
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
  const std::string& path = state.config.userFilePath;
  SayIfRelative(say, path, current);
  std::int64_t size = 0;
  try {
    size = state.Open(path, platform::OpenMode::ReadShared)->Size();
  } catch (const platform::Failure& failure) {
    const std::string shown = path.empty() ? "(line 4 of TALLYDAY.CFG)" : path;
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

// ---- The files a run writes ----

// What a run does with a TALLYDAY.DAT whose header is not a date.
// What a run does with a header that is no date, with a history kept and without.
constexpr std::string_view kHeaderNotADateWithHistory =
    "today's first call keeps the day's callers in the history (TALLYDAY.HST) as the day before "
    "that call's date, says so on its screen and in ERROR.LOG (code 59), and starts the day afresh";
constexpr std::string_view kHeaderNotADateWithoutHistory =
    "with no history (TALLYDAY.HST) kept, today's first call empties the day and its callers are "
    "lost; make an empty TALLYDAY.HST to keep them";

// `text` as a line of the console can show it: a byte below 32 as a dot.
std::string Printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32) c = '.';
  }
  return shown;
}

// A name without the blanks or zero bytes that fill it to its width.
std::string TrimmedEnd(std::string_view text) {
  std::string trimmed(text);
  trimmed.erase(trimmed.find_last_not_of(std::string_view(" \0", 2)) + 1);
  return trimmed;
}

// Whether a time of call is one a run writes: "1432 " from a PCBoard log, "14:32" from a Wildcat
// one.
bool IsTimeOfCall(std::string_view time) {
  const auto digit = [&](std::size_t at) { return time[at] >= '0' && time[at] <= '9'; };
  if (time.size() != kTimeWidth || !digit(0) || !digit(1)) return false;
  const bool wildcat = time[2] == ':';
  const std::size_t minutes = wildcat ? 3 : 2;
  if (!digit(minutes) || !digit(minutes + 1) || (!wildcat && time[4] != ' ')) return false;
  const int hour = (time[0] - '0') * 10 + (time[1] - '0');
  const int minute = (time[minutes] - '0') * 10 + (time[minutes + 1] - '0');
  return hour < 24 && minute < 60;
}

// What is wrong with a caller record that no run writes; nothing for one a run could write.
std::vector<std::string> RecordFaults(std::string_view bytes) {
  const CallerRecordView record = ViewCallerRecord(bytes);
  std::vector<std::string> faults;
  if (record.name.find_first_not_of('\0') == std::string_view::npos) {
    faults.emplace_back("its name is zero bytes");
  } else if (record.name.find_first_not_of(' ') == std::string_view::npos) {
    faults.emplace_back("its name is blank");
  } else if (std::any_of(record.name.begin(), record.name.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 32; })) {
    faults.emplace_back("its name holds bytes below 32");
  }
  const struct {
    const char* what;
    std::int32_t value;
  } counts[] = {
      {"speed", record.baud},
      {"calls", record.calls},
      {"minutes", record.minutes},
      {"messages", record.messages},
      {"uploads", record.uploads},
      {"downloads", record.downloads},
      {"carrier drops", record.carrierDropped},
      {"new-user mark", record.newUser},
  };
  for (const auto& count : counts) {
    if (count.value < 0) {
      faults.push_back("its " + std::string(count.what) + " " + std::to_string(count.value) +
                       " is negative");
    }
  }
  if (!IsTimeOfCall(record.timeOfCall)) {
    faults.push_back("its time of call " + Quoted(Printable(record.timeOfCall)) + " is not a time");
  }
  return faults;
}

// The caller records of TALLYDAY.DAT that no run writes, each by its number in the file (the
// header is record 1) and its name: the bulletin shows them as they stand.
void SayStrangeRecords(Findings& say, const std::string& path, std::string_view records) {
  constexpr std::size_t kMostTold = 20;
  std::size_t told = 0;
  std::size_t more = 0;
  for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
    const std::vector<std::string> faults = RecordFaults(records.substr(at, kRecordSize));
    if (faults.empty()) continue;
    if (told == kMostTold) {
      ++more;
      continue;
    }
    ++told;
    std::string text = "record " + std::to_string(at / kRecordSize + 2) + ", " +
                       Quoted(Printable(TrimmedEnd(records.substr(at + kNameOffset, kNameWidth)))) +
                       ", is not one the program writes: ";
    for (std::size_t i = 0; i < faults.size(); ++i) text += (i == 0 ? "" : "; ") + faults[i];
    say.Warn(path, text + ". The bulletin shows it as it stands, to every caller");
  }
  if (more > 0) {
    say.Warn(path, Count(more, "record", "records") +
                       " more that the program does not write, which the bulletin shows too");
  }
}

// TALLYDAY.DAT: there or not, readable and writable, whole records, its day. Leaves its bytes in
// state.databaseBytes.
void CheckDatabase(RunState& state, Findings& say) {
  const std::string path = platform::HomeFile(state.homeDir, "TALLYDAY.DAT");
  const platform::Entry entry = state.platform.files.Look(path);
  if (entry.kind == EntryKind::Missing) {
    if (entry.writeCode != 0) {
      say.Error(path, "not there, and a run cannot make it: a run that counts a call " +
                          Fails(entry.writeCode, path) + WhatToDo(entry.writeCode));
    } else {
      say.Ok(path, "not there yet: the day's first call makes it");
    }
    return;
  }
  std::string bytes;
  try {
    bytes = ReadDatabase(*state.Open(path, platform::OpenMode::ReadShared));
  } catch (const platform::Failure& failure) {
    say.Error(path, RunFails(failure.code(), path) + WhatToDo(failure.code()));
    return;
  }
  state.databaseBytes = bytes;
  if (entry.writeCode != 0) {
    say.Error(path, "this user may not write it: a run that counts a call " +
                        Fails(entry.writeCode, path) + WhatToDo(entry.writeCode));
  }
  if (bytes.size() < kRecordSize) {
    say.Ok(path, bytes.empty() ? "empty: the next call writes its header"
                               : "no whole header: the next call writes it anew");
    return;
  }
  const std::size_t callers = CallerRecordsOf(bytes).size() / kRecordSize;
  const std::size_t rest = bytes.size() % kRecordSize;
  if (rest != 0) {
    say.Warn(path, Count(rest, "byte", "bytes") + " at its end make no whole " +
                       std::to_string(kRecordSize) +
                       "-byte record: no caller's, and the next call writes over them");
  }
  SayStrangeRecords(say, path, CallerRecordsOf(bytes));
  const std::string day(std::string_view(bytes).substr(kHeaderDateOffset, kHeaderDateWidth));
  if (!ParseDatabaseDate(day)) {
    const bool history =
        state.platform.files.Look(platform::HomeFile(state.homeDir, kHistoryName)).kind !=
        platform::EntryKind::Missing;
    say.Warn(path,
             "its header " + Quoted(Printable(day)) + " is not a date, " +
                 Count(callers, "caller", "callers") + ": " +
                 std::string(history ? kHeaderNotADateWithHistory : kHeaderNotADateWithoutHistory));
  } else if (IsOfDay(bytes, state.today)) {
    say.Ok(path, "today's, " + Count(callers, "caller", "callers"));
  } else {
    say.Ok(path, "the day " + Quoted(day) + ", " + Count(callers, "caller", "callers") +
                     ": today's first call empties it, after adding that day to the history when "
                     "one is kept");
  }
}

// The days of a history file, and what is damaged in it.
void SayHistoryDays(Findings& say, const std::string& path, std::string_view bytes,
                    std::string_view what) {
  const HistoryLayout layout = ScanHistory(bytes);
  const std::vector<HistoryBlock> days = ReadableBlocks(layout);
  std::string text = days.empty() ? "empty, no day" + std::string(what)
                                  : Count(days.size(), "day", "days") + std::string(what);
  if (!days.empty()) {
    text += ", " + std::string(BlockDate(bytes, days.front())) + " to " +
            std::string(BlockDate(bytes, days.back()));
  }
  say.Ok(path, text);
  for (const std::string& damage : HistoryDamage(bytes, layout)) {
    say.Warn(path, damage +
                       ": a day change says so and records error 59 in ERROR.LOG, and the "
                       "readers skip it");
  }
}

// TALLYDAY.HST and TALLYDAY.HSP, when they are there.
void CheckHistory(RunState& state, Findings& say) {
  const std::string historyPath = platform::HomeFile(state.homeDir, kHistoryName);
  const std::string waitingPath = platform::HomeFile(state.homeDir, kWaitingName);
  const platform::Entry history = state.platform.files.Look(historyPath);
  const platform::Entry waiting = state.platform.files.Look(waitingPath);
  bool historyTakesDays = false;
  if (history.kind == EntryKind::Missing) {
    say.Ok(historyPath, "not there: no finished day is kept (make it empty to keep them)");
  } else {
    std::optional<std::string> bytes;
    try {
      bytes = platform::ReadWhole(*state.Open(historyPath, platform::OpenMode::ReadShared));
    } catch (const platform::Failure& failure) {
      say.Warn(historyPath, "cannot be read: error " + std::to_string(failure.code()) + " (" +
                                platform::ErrorMessage(failure.code(), historyPath) +
                                "): each finished day waits in " + std::string(kWaitingName));
    }
    if (bytes && history.writeCode != 0) {
      say.Warn(historyPath, "this user may not write it (error " +
                                std::to_string(history.writeCode) +
                                "): each finished day waits in " + std::string(kWaitingName) +
                                " instead; give it to the user the board runs as");
    }
    historyTakesDays = bytes && history.writeCode == 0;
    if (bytes) SayHistoryDays(say, historyPath, *bytes, " kept");
  }
  if (waiting.kind != EntryKind::Missing) {
    try {
      const std::string bytes =
          platform::ReadWhole(*state.Open(waitingPath, platform::OpenMode::ReadShared));
      SayHistoryDays(say, waitingPath, bytes,
                     history.kind == EntryKind::Missing
                         ? " waiting for a TALLYDAY.HST that is not there (the reports read them)"
                         : " waiting for the history");
    } catch (const platform::Failure& failure) {
      say.Warn(waitingPath, "cannot be read: error " + std::to_string(failure.code()) + " (" +
                                platform::ErrorMessage(failure.code(), waitingPath) +
                                "): its days wait on");
    }
  }
  // A finished day the history cannot take waits in TALLYDAY.HSP; only when that cannot take it
  // either does the day change fail.
  if (history.kind != EntryKind::Missing && !historyTakesDays && waiting.writeCode != 0) {
    say.Error(waitingPath,
              "the finished day waits here, since the history cannot take it, "
              "and the run of the day's first call " +
                  Fails(waiting.writeCode, waitingPath) + WhatToDo(waiting.writeCode));
  }
}

// What a run that writes the file at `path` whole (beside it, or in place) meets there.
bool SayReplacementFault(Findings& say, const std::string& path, const ReplacementLook& look,
                         std::string_view who) {
  if (look.code == 0) return false;
  say.Error(path, std::string(who) + Fails(look.code, path) + WhatToDo(look.code));
  return true;
}

// A log with no position: a run counts its last call only, and the calls of today before it in
// the log are left out, unless the sysop counts them once with --count-today, as a run of that
// option would find them. `read` is TALLYDAY.POS as the check found it, without this log.
void SayCallsLeftOut(RunState& state, Findings& say, PositionsRead read) {
  if (state.logEnd == 0) return;
  const std::string databasePath = state.currentPath;
  state.currentPath = platform::HomeFile(state.homeDir, "TALLYDAY.DAT");
  state.mode = RunMode::CountToday;
  std::size_t today = 0;
  try {
    const EarlierCalls earlier = FindEarlierCalls(state, std::move(read), nullptr);
    today = static_cast<std::size_t>(
        std::count_if(earlier.sessions.begin(), earlier.sessions.end(),
                      [](const DatedSession& call) { return call.day == CallDay::Today; }));
  } catch (const platform::Failure&) {
    // The log's own finding, above, tells what keeps it from being read.
  }
  state.mode = RunMode::AfterACall;
  state.currentPath = databasePath;
  const bool refused = std::exchange(state.refused, false);
  if (today == 0 && !refused) return;
  const std::string option = "tallyday --count-today " + state.homeDir + " " + state.logPath;
  if (refused) {
    say.Warn(state.logPath,
             "no position, and TALLYDAY.DAT holds callers of today: the next run counts the log's "
             "last call only, and " +
                 option +
                 " would count nothing, as the merge cannot tell "
                 "the log's earlier calls from those counted");
    return;
  }
  say.Warn(state.logPath, Count(today, "call", "calls") +
                              " of today before its last call: the first run counts its last "
                              "call only and leaves them out; run " +
                              option + " once instead of it to count them");
}

// TALLYDAY.POS: the run writes it whole before it changes TALLYDAY.DAT; when it is there, it must
// be as the program writes it and fit the database.
void CheckPositions(RunState& state, Findings& say) {
  const std::string path = platform::HomeFile(state.homeDir, kPositionsName);
  const ReplacementLook look = state.platform.files.LookAtReplacement(path);
  if (SayReplacementFault(say, path, look, "a run that counts a call ")) return;
  if (look.way == ReplacementLook::Way::InPlace) {
    say.Warn(path,
             "the home folder takes no new file: a run rewrites it in place, and a run "
             "killed meanwhile can leave it cut short (then read as no position); let "
             "this user make files in the home folder");
  }
  if (!look.exists) {
    say.Ok(path, "not there yet: the next run that counts a call makes it");
    SayCallsLeftOut(state, say, {});
    return;
  }
  const std::string databasePath = platform::HomeFile(state.homeDir, "TALLYDAY.DAT");
  state.currentPath = databasePath;
  PositionsRead read;
  try {
    read = ReadPositions(state);
  } catch (const platform::Failure& failure) {
    say.Error(path, RunFails(failure.code(), path) + WhatToDo(failure.code()));
    return;
  }
  if (read.found == PositionsRead::Found::Damaged) {
    say.Warn(path,
             "not as the program writes it: a run says so, records error 59 in ERROR.LOG, "
             "counts its log's last call only and writes it anew");
    SayCallsLeftOut(state, say, {});
    return;
  }
  if (read.found == PositionsRead::Found::OtherDatabase) {
    say.Warn(path,
             "does not fit TALLYDAY.DAT, which something other than a run has changed: a "
             "run says so, records error 59 in ERROR.LOG, counts its log's last call only "
             "and writes it anew");
    SayCallsLeftOut(state, say, {});
    return;
  }
  if (read.logs.empty()) {
    say.Ok(path, "holds no log's position: a run counts its log's last call only");
    SayCallsLeftOut(state, say, {});
    return;
  }
  say.Ok(path, "how far " + Count(read.logs.size(), "log is", "logs are") + " counted");
  // The calls of this log that no run has counted yet, as the next run would find them, from the
  // positions read once.
  if (!state.databaseBytes || state.logEnd == 0) return;
  const std::string name = UpperCase(state.logPath);
  if (std::none_of(read.logs.begin(), read.logs.end(),
                   [&](const LogPosition& position) { return position.log == name; })) {
    say.Ok(path,
           "no position of " + state.logPath + " (a new log): a run counts its last call only");
    SayCallsLeftOut(state, say, std::move(read));
    return;
  }
  try {
    const EarlierCalls earlier = FindEarlierCalls(state, std::move(read), nullptr);
    if (!earlier.sessions.empty()) {
      say.Ok(path, Count(earlier.sessions.size(), "call", "calls") + " in " + state.logPath +
                       " after its position, whose runs never came: the next run counts them too");
    }
  } catch (const platform::Failure& failure) {
    say.Error(state.currentPath, "reading the calls of the log that no run counted, " +
                                     RunFails(failure.code(), state.currentPath) + " here" +
                                     WhatToDo(failure.code()));
  }
}

void CheckBulletin(RunState& state, Findings& say, std::string_view current) {
  const std::string& path = state.config.bulletinPath;
  if (path.empty()) {
    say.Error("(line 3 of TALLYDAY.CFG)",
              "no bulletin path: " + RunFails(platform::kFileNotFound, path) +
                  ": write the bulletin's path on line 3");
    return;
  }
  SayIfRelative(say, path, current);
  const ReplacementLook look = state.platform.files.LookAtReplacement(path);
  if (SayReplacementFault(say, path, look, "a run ")) return;
  std::string how = look.exists ? "the bulletin" : "not there yet, a run makes it";
  if (look.link)
    how += ", a symbolic link to " + look.target + ": that file is replaced, and the link stays";
  switch (look.way) {
    case ReplacementLook::Way::Beside:
      say.Ok(path, how + "; each run writes the new one beside it and renames it into place");
      break;
    case ReplacementLook::Way::InPlace:
      say.Warn(path, how +
                         "; its folder takes no new file, so each run rewrites it in place, and "
                         "a run killed meanwhile leaves it cut short until the next run: let "
                         "this user make files in that folder");
      break;
    case ReplacementLook::Way::Through:
      if (look.fifo) {
        say.Warn(path,
                 "a FIFO: a run writes the bulletin through it, and while nothing reads it "
                 "a run fails at once with error " +
                     std::to_string(platform::kDiskNotReady) + " (" +
                     platform::ErrorMessage(platform::kDiskNotReady, path) + ")");
      } else {
        say.Ok(path, "a device: a run writes the bulletin through it, and never replaces it");
      }
      break;
  }
}

void CheckErrorLog(RunState& state, Findings& say) {
  const std::string path = platform::HomeFile(state.homeDir, "ERROR.LOG");
  const platform::Entry entry = state.platform.files.Look(path);
  if (entry.writeCode != 0) {
    say.Warn(path, "a run cannot write it (error " + std::to_string(entry.writeCode) +
                       "): a failure's record goes to standard error only");
  } else {
    say.Ok(path, entry.kind == EntryKind::Missing ? "not there: the first failure makes it"
                                                  : "each failure of a run is recorded here");
  }
}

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

std::optional<std::string> CheckTail(std::string_view rawTail) {
  rawTail.remove_prefix(std::min(rawTail.find_first_not_of(' '), rawTail.size()));
  const std::size_t blank = rawTail.find(' ');
  if (!UpperCaseEquals(rawTail.substr(0, blank), "--CHECK")) return std::nullopt;
  if (blank == std::string_view::npos) return std::string();
  return std::string(rawTail.substr(blank + 1));
}

int RunCheck(std::string_view tail, Platform& platform) {
  Findings say(platform.console);
  const auto line = SplitCommandLine(NormalizeTail(tail, platform::CommandLineIsUpperCased()));
  if (!line) {
    say.Plain("Usage: tallyday --check HOMEDIR LOGPATH [/TIME]");
    platform.console.Finish();
    return kCheckUsage;
  }
  // The run's own steps read the board through files that open everything to read only, with a
  // screen that shows nothing; the findings alone reach the console.
  ReadOnlyFiles files(platform.files);
  platform::NoConsole quiet;
  Platform checked{platform.clock, quiet, files};
  RunState state(checked);
  say.Plain("TallyDay " + std::string(kVersion) + " --check on " +
            platform::FormatDate(state.today) + ", in the current folder " +
            platform::CurrentFolder());
  try {
    CheckBoard(state, *line, say);
  } catch (const platform::Failure& failure) {
    say.Error(state.currentPath,
              "the check itself failed: error " + std::to_string(failure.code()) + " (" +
                  platform::ErrorMessage(failure.code(), state.currentPath) + ")");
  } catch (const std::bad_alloc&) {
    say.Error(state.currentPath, "the check itself ran out of memory");
  }
  std::string result = say.errors() == 0
                           ? std::string("No errors")
                           : Count(static_cast<std::size_t>(say.errors()), "error", "errors");
  result += ", " + Count(static_cast<std::size_t>(say.warnings()), "warning", "warnings");
  result += say.errors() == 0 ? ": a run would succeed." : ": a run would fail.";
  say.Plain(result);
  platform.console.Finish();
  return say.errors() == 0 ? kCheckPassed : kCheckFailed;
}

}  // namespace tally
