#include "run/earlier_calls.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/error_log.h"
#include "common/status_screen.h"
#include "common/upper_case.h"
#include "logs/call_ends.h"
#include "logs/pcboard_log.h"
#include "logs/pcboard_users.h"
#include "logs/wildcat_log.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tally {

namespace {

// The log's bytes from `from` to `to`; fewer only where the log ends first.
std::string ReadRange(platform::File& log, std::int64_t from, std::int64_t to) {
  std::string bytes(static_cast<std::size_t>(to - from), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t count =
        log.ReadAt(from + static_cast<std::int64_t>(got), bytes.data() + got, bytes.size() - got);
    if (count == 0) break;
    got += count;
  }
  bytes.resize(got);
  return bytes;
}

// The position of the log at `end`, with the bytes before it that tell the log again.
LogPosition PositionAt(std::string log, platform::File& file, std::int64_t end) {
  const std::int64_t from = end - std::min<std::int64_t>(end, kPositionCheckBytes);
  return {.log = std::move(log), .end = end, .check = ReadRange(file, from, end)};
}

// Whether the log still holds the position: it reaches that far and its bytes before it are the
// ones recorded.
bool Holds(platform::File& log, std::int64_t logEnd, const LogPosition& position) {
  if (position.end > logEnd) return false;
  const std::int64_t from = position.end - static_cast<std::int64_t>(position.check.size());
  return ReadRange(log, from, position.end) == position.check;
}

// An open file lent to one analysis; closing it leaves it open for the next.
class Lent final : public platform::File {
 public:
  explicit Lent(platform::File& file) : file_(file) {}
  std::int64_t Size() override { return file_.Size(); }
  std::size_t ReadAt(std::int64_t offset, char* data, std::size_t size) override {
    return file_.ReadAt(offset, data, size);
  }
  std::optional<std::string_view> Map() override { return file_.Map(); }
  void WriteAt(std::int64_t offset, std::string_view bytes) override {
    file_.WriteAt(offset, bytes);
  }
  void Append(std::string_view bytes) override { file_.Append(bytes); }
  void Truncate(std::int64_t size) override { file_.Truncate(size); }
  void Flush() override { file_.Flush(); }
  bool Created() const override { return false; }
  void Lock() override { file_.Lock(); }

 private:
  platform::File& file_;
};

// The most of a file the analyses read once and hold.
constexpr std::int64_t kHeldBytes = std::int64_t{64} * 1024;

// Bytes read once, served as the file they were read from.
class HeldBytes final : public platform::ReadOnlyFile {
 public:
  explicit HeldBytes(std::string_view bytes) : bytes_(bytes) {}
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  std::size_t ReadAt(std::int64_t offset, char* data, std::size_t size) override {
    if (offset < 0 || static_cast<std::size_t>(offset) >= bytes_.size()) return 0;
    const std::string_view part = bytes_.substr(static_cast<std::size_t>(offset), size);
    std::copy(part.begin(), part.end(), data);
    return part.size();
  }
  bool Created() const override { return false; }

 private:
  std::string_view bytes_;
};

// The log as it was when it ended at `end`. Its bytes from `windowStart` on are the ones this run
// read into `window`; an analysis that reads further back reads the log itself.
class CutLog final : public platform::ReadOnlyFile {
 public:
  CutLog(platform::File& log, std::string_view window, std::int64_t windowStart, std::int64_t end)
      : log_(log), window_(window), windowStart_(windowStart), end_(end) {}
  std::int64_t Size() override { return end_; }
  std::size_t ReadAt(std::int64_t offset, char* data, std::size_t size) override {
    if (offset >= end_) return 0;
    size = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(size), end_ - offset));
    if (offset < windowStart_) {
      const std::size_t before = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(size), windowStart_ - offset));
      const std::size_t got = log_.ReadAt(offset, data, before);
      if (got < before || before == size) return got;
      return got + ReadAt(windowStart_, data + got, size - got);
    }
    const auto at = static_cast<std::size_t>(offset - windowStart_);
    const std::string_view part = window_.substr(std::min(at, window_.size()), size);
    std::copy(part.begin(), part.end(), data);
    return part.size();
  }
  bool Created() const override { return false; }

 private:
  platform::File& log_;
  std::string_view window_;
  std::int64_t windowStart_;
  std::int64_t end_;
};

// Whether the analyses may open the other files as a run would, or only to read them.
enum class Opens { AsARun, ReadOnly };

// The files of the earlier calls' analyses: the log cut at the call's end, and every other file
// (the exclusion file, the user file) opened once for all of them.
class EarlierCallFiles final : public platform::Files {
 public:
  EarlierCallFiles(platform::Files& files, std::string logPath, platform::File& log,
                   std::string_view window, std::int64_t windowStart, Opens opens = Opens::AsARun)
      : files_(files),
        logPath_(std::move(logPath)),
        log_(log),
        window_(window),
        windowStart_(windowStart),
        opens_(opens) {}

  void CutAt(std::int64_t end) { end_ = end; }

  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override {
    if (path == logPath_) return std::make_unique<CutLog>(log_, window_, windowStart_, end_);
    if (opens_ == Opens::ReadOnly) mode = platform::OpenMode::ReadShared;
    // A small file opened to read (the exclusion file) is read once for all the analyses.
    if (const auto read = read_.find(path); read != read_.end()) {
      return std::make_unique<HeldBytes>(read->second);
    }
    std::unique_ptr<platform::File>& open = opened_[{path, mode}];
    if (!open) open = files_.Open(path, mode);
    if (!open) return nullptr;
    if (mode == platform::OpenMode::ReadShared && open->Size() <= kHeldBytes) {
      const auto read = read_.emplace(path, platform::ReadWhole(*open)).first;
      open.reset();
      return std::make_unique<HeldBytes>(read->second);
    }
    return std::make_unique<Lent>(*open);
  }
  std::unique_ptr<platform::Replacement> OpenReplacement(const std::string& path) override {
    return files_.OpenReplacement(path);
  }
  void FlushFolder(const std::string& path) override { files_.FlushFolder(path); }
  platform::Entry Look(const std::string& path) override { return files_.Look(path); }
  platform::ReplacementLook LookAtReplacement(const std::string& path) override {
    return files_.LookAtReplacement(path);
  }

 private:
  platform::Files& files_;
  std::string logPath_;
  platform::File& log_;
  std::string_view window_;
  std::int64_t windowStart_;
  Opens opens_;
  std::int64_t end_ = 0;
  std::map<std::pair<std::string, platform::OpenMode>, std::unique_ptr<platform::File>> opened_;
  std::map<std::string, std::string> read_;
};

// The analyser's own error codes: a log that ends in them ended its run there.
bool IsAnalysisFailure(int code) {
  return code == platform::kInvalidArgument || code == platform::kOverflow ||
         code == platform::kBadRecordNumber;
}

}  // namespace

Flow AnalyzeAsARunOf(const RunState& state, RunState& run, const platform::LocalTime& day) {
  run.today = day;
  run.homeDir = state.homeDir;
  run.logPath = state.logPath;
  run.timeMode = state.timeMode;
  run.config = state.config;
  return IsWildcat(run.config) ? AnalyzeWildcatLog(run) : AnalyzePcboardLog(run);
}

Flow AnalyzeAsARunOf(const RunState& state, RunState& run) {
  return AnalyzeAsARunOf(state, run, state.today);
}

namespace {

// A call of the gap as its analysis left it: the caller's city from the user file is looked up
// for all of them at once, by the name as the log gave it.
struct GapCall {
  DatedSession call;
  std::string logName;
};

// The call that ends at `end` as a run on `day` would have handed it over, but for the user
// file's city; nothing when that run counted nothing.
std::optional<GapCall> CallOfDayEndingAt(RunState& state, EarlierCallFiles& files,
                                         platform::NoConsole& screen, std::int64_t end,
                                         const platform::LocalTime& day, CallDay callDay) {
  files.CutAt(end);
  Platform platform{state.platform.clock, screen, files};
  RunState run(platform);
  run.lookUpLater = true;
  Flow flow = Flow::Continue;
  try {
    flow = AnalyzeAsARunOf(state, run, day);
  } catch (const platform::Failure& failure) {
    if (!IsAnalysisFailure(failure.code())) {
      state.currentPath = run.currentPath;
      throw;
    }
    return std::nullopt;
  }
  if (flow == Flow::EndRun || !HasSessionOfToday(run.session)) return std::nullopt;
  return GapCall{{std::move(run.session), callDay}, std::move(run.logName)};
}

// The call that ends at `end`, of today or of the database's earlier day, as its own run would
// have counted it, but for the user file's city.
std::optional<GapCall> CallEndingAt(RunState& state, EarlierCallFiles& files,
                                    platform::NoConsole& screen, std::int64_t end,
                                    const std::optional<platform::LocalTime>& earlierDay) {
  if (auto call = CallOfDayEndingAt(state, files, screen, end, state.today, CallDay::Today)) {
    return call;
  }
  if (!earlierDay) return std::nullopt;
  return CallOfDayEndingAt(state, files, screen, end, *earlierDay, CallDay::DatabaseDay);
}

// The PCBoard user file's city for each call of the gap, found in one pass over the file.
void LookUpCallers(RunState& state, std::vector<GapCall>& gap) {
  if (gap.empty() || IsWildcat(state.config)) return;
  std::vector<UserName> names;
  names.reserve(gap.size());
  for (const GapCall& call : gap) names.push_back({call.logName, call.call.session.nameKey});
  const std::vector<std::optional<std::string>> cities = FindPcboardCities(state, names);
  for (std::size_t i = 0; i < gap.size(); ++i) {
    if (cities[i]) gap[i].call.session.from = *cities[i];
  }
}

// The file is no position for any log: the run says so, on its screen and in ERROR.LOG, and goes
// on.
void SayPositionsUnusable(RunState& state, std::string_view line, std::string_view what) {
  ReportFault(state, line, platform::kBadRecordLength,
              platform::HomeFile(state.homeDir, kPositionsName) + ": " + std::string(what) +
                  ", read as no position");
}

// Bytes of a PCBoard gap in front of its whole lines, which the analyser never reads as a line:
// end-of-file marks pass unsaid (the log ended in one when its position was taken), anything else
// is said, on the screen and in ERROR.LOG.
void SayBytesLeftOut(RunState& state, std::string_view bytes, std::int64_t at) {
  if (bytes.find_first_not_of('\x1A') == std::string_view::npos) return;
  ReportFault(state, " CallerLog Bytes that are no whole Line left out...",
              platform::kBadRecordLength,
              state.logPath + ": " + std::to_string(bytes.size()) + " bytes at byte " +
                  std::to_string(at) + " are no whole line of the log, left out");
}

// Where a window of the log that ends at `end` may start, at `from` or after it: a Wildcat log
// anywhere, a PCBoard log on its grid of lines.
std::int64_t WindowStart(const RunState& state, std::int64_t from, std::int64_t end) {
  return IsWildcat(state.config) ? from : PcboardWindowStart(from, end);
}

// The ends of the calls before the last one in the log's bytes `window`, which start at `start`.
std::vector<std::int64_t> CallEndsIn(const RunState& state, platform::File& log,
                                     std::string_view window, std::int64_t start,
                                     const std::optional<LogPosition>& from) {
  if (!IsWildcat(state.config)) return PcboardEarlierCallEnds(window, start);
  const bool startsALine = start == 0 || (from && start == from->end && !from->check.empty()
                                              ? from->check.ends_with('\n')
                                              : ReadRange(log, start - 1, start) == "\n");
  return WildcatEarlierCallEnds(window, start, startsALine);
}

// Where the log stood before its last call, which ends at `end`: the end of the call before it,
// or the log's start when there is none. Looked for in a growing window from the end; nothing when
// the last megabyte holds no other call's end.
std::optional<LogPosition> PositionBeforeLastCall(const RunState& state, const std::string& name,
                                                  platform::File& log, std::int64_t end) {
  for (std::int64_t size = 4096;; size *= 8) {
    const std::int64_t start = WindowStart(state, end - std::min(end, size), end);
    const std::string window = ReadRange(log, start, end);
    const std::vector<std::int64_t> ends = CallEndsIn(state, log, window, start, std::nullopt);
    if (!ends.empty()) return PositionAt(name, log, ends.back());
    if (start < kPcboardLineSize) return LogPosition{.log = name};
    if (size >= kMostEarlierBytes) return std::nullopt;
  }
}

// Where the bytes before `position` stand now in a log that no longer holds it, packed to its
// later calls: their last place in the log's last megabyte. Only a whole check is looked for, so
// that a few bytes that recur do not pass for it.
std::optional<LogPosition> PackedPosition(platform::File& log, std::int64_t end,
                                          const LogPosition& position) {
  if (position.check.size() < kPositionCheckBytes) return std::nullopt;
  const std::int64_t from =
      end - std::min<std::int64_t>(end, kMostEarlierBytes + kPositionCheckBytes);
  const std::string bytes = ReadRange(log, from, end);
  const std::size_t at = bytes.rfind(position.check);
  if (at == std::string::npos) return std::nullopt;
  LogPosition packed = position;
  packed.end = from + static_cast<std::int64_t>(at + position.check.size());
  return packed;
}

}  // namespace

std::optional<DatedSession> LateCallOfDatabaseDay(RunState& state) {
  const std::optional<platform::LocalTime> earlierDay =
      EarlierDayOf(state.databaseBytes.value_or(""), state.today);
  if (!earlierDay) return std::nullopt;
  const std::string databasePath = state.currentPath;
  std::optional<SessionRecord> session;
  try {
    const std::unique_ptr<platform::File> log =
        state.Open(state.logPath, platform::OpenMode::ReadShared);
    EarlierCallFiles files(state.platform.files, state.logPath, *log, {}, state.logEnd,
                           Opens::ReadOnly);
    platform::NoConsole screen;
    files.CutAt(state.logEnd);
    Platform platform{state.platform.clock, screen, files};
    RunState run(platform);
    if (AnalyzeAsARunOf(state, run, *earlierDay) == Flow::Continue &&
        HasSessionOfToday(run.session)) {
      session = std::move(run.session);
    }
  } catch (const platform::Failure&) {
    // Whatever keeps the call from being read as that day's, the run goes on as it would have.
  }
  state.currentPath = databasePath;
  if (!session) return std::nullopt;
  return DatedSession{std::move(*session), CallDay::DatabaseDay};
}

EarlierCalls FindEarlierCalls(RunState& state, const DatedSession* own) {
  PositionsRead read = ReadPositions(state);
  if (read.found == PositionsRead::Found::Damaged) {
    SayPositionsUnusable(state, " Damaged TALLYDAY.POS: counting the last Call only...",
                         "not as the program writes it");
  } else if (read.found == PositionsRead::Found::OtherDatabase) {
    SayPositionsUnusable(state,
                         " TALLYDAY.POS is not of this DataBase: counting the last Call only...",
                         "does not fit TALLYDAY.DAT");
  }
  return FindEarlierCalls(state, std::move(read), own);
}

EarlierCalls FindEarlierCalls(RunState& state, PositionsRead read, const DatedSession* own) {
  const std::string databasePath = state.currentPath;

  // The log is named as the command line names it; case does not make it another log.
  const std::string name = UpperCase(state.logPath);
  // The earlier day the database holds, whose late calls count in it, and the date of a call.
  const std::optional<platform::LocalTime> earlierDay =
      EarlierDayOf(state.databaseBytes.value_or(""), state.today);
  const auto dateOf = [&](CallDay day) {
    return platform::FormatDate(day == CallDay::DatabaseDay && earlierDay ? *earlierDay
                                                                          : state.today);
  };
  EarlierCalls calls;
  calls.positions.slots = read.slots;
  std::optional<LogPosition> stored;
  for (LogPosition& position : read.logs) {
    if (position.log == name) {
      stored = std::move(position);
    } else if (calls.positions.logs.size() + 1 < kMostLogPositions) {
      calls.positions.logs.push_back(std::move(position));
    }
  }

  const std::unique_ptr<platform::File> log =
      state.Open(state.logPath, platform::OpenMode::ReadShared);
  std::int64_t end = state.logEnd;
  // Another run on this log read it after this one and counted it further: this run's call is
  // counted already, and the position stays where that run left it.
  if (stored && stored->end > end && Holds(*log, log->Size(), *stored)) {
    calls.positions.lastCounted = true;
    end = stored->end;
  }
  // A log that no longer holds its position: packed, it is counted on from where those bytes are
  // now; cleared or replaced, each of its calls after the last one counted from it is counted,
  // the call that has just ended too.
  std::optional<LogPosition> from = stored;
  std::optional<LastCounted> after;
  if (from && !Holds(*log, end, *from)) {
    from = PackedPosition(*log, end, *stored);
    if (!from && stored->last) {
      after = stored->last;
      from = LogPosition{.log = name, .last = stored->last};
      if (end > kMostEarlierBytes) from->end = end - kMostEarlierBytes;
    }
  }
  // Installed in the middle of a day: the sysop asks once for the calls of today already in a log
  // with no position, which count as a gap from the start of its last megabyte. Not on a database
  // that holds callers of today: the merge cannot tell an earlier call of theirs from one counted.
  const bool countToday = state.mode == RunMode::CountToday && !stored;
  if (countToday) {
    if (CallerRecordsOfDay(state.databaseBytes.value_or(""), state.today)) {
      ShowStatus(state.screen, " Callers of Today in the DataBase already: nothing counted...");
      state.refused = true;
      state.currentPath = databasePath;
      return calls;
    }
    from = LogPosition{.log = name, .end = end - std::min(end, kMostEarlierBytes)};
  }
  if (after && own &&
      !IsAfter(*after, dateOf(own->day), own->session.timeOfCall, own->session.nameKey)) {
    calls.positions.lastCounted = true;
  }

  std::optional<LastCounted> last = stored ? stored->last : std::nullopt;
  if (from && from->end < end) {
    std::int64_t start = from->end;
    if (end - start > kMostEarlierBytes) {
      start = end - kMostEarlierBytes;
      ShowStatus(state.screen, " Over 1 MB of new CallerLog: older Calls left out...");
    }
    // A PCBoard gap is read on the grid of the analyser, from the log's end: a byte in front of
    // its lines (an end-of-file mark the log ended in) loses none of them.
    const std::int64_t lines = WindowStart(state, start, end);
    if (lines > start && start == from->end) {
      SayBytesLeftOut(state, ReadRange(*log, start, lines), start);
    }
    start = lines;
    const std::string window = ReadRange(*log, start, end);
    const std::vector<std::int64_t> ends = CallEndsIn(state, *log, window, start, from);
    EarlierCallFiles files(state.platform.files, state.logPath, *log, window, start);
    // Nothing of an earlier call's analysis reaches the screen.
    platform::NoConsole screen;
    std::vector<GapCall> gap;
    for (const std::int64_t callEnd : ends) {
      auto found = CallEndingAt(state, files, screen, callEnd, earlierDay);
      if (!found || (countToday && found->call.day != CallDay::Today)) continue;
      const SessionRecord& session = found->call.session;
      const std::string date = dateOf(found->call.day);
      if (after && !IsAfter(*after, date, session.timeOfCall, session.nameKey)) continue;
      last = CountedAfter(last, date, session.timeOfCall, session.nameKey);
      gap.push_back(std::move(*found));
    }
    LookUpCallers(state, gap);
    for (GapCall& call : gap) calls.sessions.push_back(std::move(call.call));
  }
  if (own && !calls.positions.lastCounted) {
    last = CountedAfter(last, dateOf(own->day), own->session.timeOfCall, own->session.nameKey);
  }

  // A path that holds a line end cannot be written on a line of the file: such a log keeps no
  // position, and each of its runs counts its last call only.
  if (name.find_first_of("\r\n") == std::string::npos) {
    LogPosition now = PositionAt(name, *log, end);
    now.last = std::move(last);
    calls.positions.moved = now != stored;
    // Where a run that fails leaves the log: where it stood, or, with no position, before the
    // call that has just ended, so that the next run counts that call.
    if (!stored && own) stored = PositionBeforeLastCall(state, name, *log, end);
    calls.positions.was = std::move(stored);
    calls.positions.logs.insert(calls.positions.logs.begin(), std::move(now));
  }
  state.currentPath = databasePath;
  return calls;
}

}  // namespace tally
