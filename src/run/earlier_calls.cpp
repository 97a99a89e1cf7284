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
#include "logs/wildcat_log.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tally {

namespace {

constexpr std::int64_t kPcboardLineSize = 64;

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

// The files of the earlier calls' analyses: the log cut at the call's end, and every other file
// (the exclusion file, the user file) opened once for all of them.
class EarlierCallFiles final : public platform::Files {
 public:
  EarlierCallFiles(platform::Files& files, std::string logPath, platform::File& log,
                   std::string_view window, std::int64_t windowStart)
      : files_(files),
        logPath_(std::move(logPath)),
        log_(log),
        window_(window),
        windowStart_(windowStart) {}

  void CutAt(std::int64_t end) { end_ = end; }

  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override {
    if (path == logPath_) return std::make_unique<CutLog>(log_, window_, windowStart_, end_);
    std::unique_ptr<platform::File>& open = opened_[{path, mode}];
    if (!open) open = files_.Open(path, mode);
    if (!open) return nullptr;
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
  std::int64_t end_ = 0;
  std::map<std::pair<std::string, platform::OpenMode>, std::unique_ptr<platform::File>> opened_;
};

// The analyser's own error codes: a log that ends in them ended its run there.
bool IsAnalysisFailure(int code) {
  return code == platform::kInvalidArgument || code == platform::kOverflow ||
         code == platform::kBadRecordNumber;
}

}  // namespace

Flow AnalyzeAsARunOf(const RunState& state, RunState& run) {
  run.today = state.today;
  run.homeDir = state.homeDir;
  run.logPath = state.logPath;
  run.timeMode = state.timeMode;
  run.config = state.config;
  return IsWildcat(run.config) ? AnalyzeWildcatLog(run) : AnalyzePcboardLog(run);
}

namespace {

// The call that ends at `end`, as its own run would have handed it over; nothing when that run
// counted nothing.
std::optional<SessionRecord> CallEndingAt(RunState& state, EarlierCallFiles& files,
                                          platform::NoConsole& screen, std::int64_t end) {
  files.CutAt(end);
  Platform platform{state.platform.clock, screen, files};
  RunState run(platform);
  Flow flow = Flow::Continue;
  try {
    flow = AnalyzeAsARunOf(state, run);
  } catch (const platform::Failure& failure) {
    if (!IsAnalysisFailure(failure.code())) {
      state.currentPath = run.currentPath;
      throw;
    }
    return std::nullopt;
  }
  if (flow == Flow::EndRun || !HasSessionOfToday(run.session)) return std::nullopt;
  return run.session;
}

// The file is no position for any log: the run says so, on its screen and in ERROR.LOG, and goes
// on.
void SayPositionsUnusable(RunState& state, std::string_view line, std::string_view what) {
  ReportFault(state, line, platform::kBadRecordLength,
              platform::HomeFile(state.homeDir, kPositionsName) + ": " + std::string(what) +
                  ", read as no position");
}

}  // namespace

EarlierCalls FindEarlierCalls(RunState& state) {
  const std::string databasePath = state.currentPath;
  PositionsRead read = ReadPositions(state);
  if (read.found == PositionsRead::Found::Damaged) {
    SayPositionsUnusable(state, " Damaged TALLYDAY.POS: counting the last Call only...",
                         "not as the program writes it");
  } else if (read.found == PositionsRead::Found::OtherDatabase) {
    SayPositionsUnusable(state,
                         " TALLYDAY.POS is not of this DataBase: counting the last Call only...",
                         "does not fit TALLYDAY.DAT");
  }

  // The log is named as the command line names it; case does not make it another log.
  const std::string name = UpperCase(state.logPath);
  EarlierCalls calls;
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
  if (stored && !Holds(*log, end, *stored)) stored.reset();

  if (stored && stored->end < end) {
    std::int64_t start = stored->end;
    if (end - start > kMostEarlierBytes) {
      // Whole lines of the PCBoard log from the position on, so that each stays where its run saw
      // it; a Wildcat log is read from the start of a line.
      start = end - kMostEarlierBytes;
      if (!IsWildcat(state.config)) {
        start = stored->end +
                (start - stored->end + kPcboardLineSize - 1) / kPcboardLineSize * kPcboardLineSize;
      }
      ShowStatus(state.screen, " Over 1 MB of new CallerLog: older Calls left out...");
    }
    const std::string window = ReadRange(*log, start, end);
    std::vector<std::int64_t> ends;
    if (IsWildcat(state.config)) {
      const bool startsALine = start == stored->end ? stored->check.ends_with('\n')
                                                    : ReadRange(*log, start - 1, start) == "\n";
      ends = WildcatEarlierCallEnds(window, start, startsALine);
    } else {
      ends = PcboardEarlierCallEnds(window, start);
    }
    EarlierCallFiles files(state.platform.files, state.logPath, *log, window, start);
    // Nothing of an earlier call's analysis reaches the screen.
    platform::NoConsole screen;
    for (const std::int64_t callEnd : ends) {
      if (auto session = CallEndingAt(state, files, screen, callEnd)) {
        calls.sessions.push_back(std::move(*session));
      }
    }
  }

  // A path that holds a line end cannot be written on a line of the file: such a log keeps no
  // position, and each of its runs counts its last call only.
  if (name.find_first_of("\r\n") == std::string::npos) {
    LogPosition now = PositionAt(name, *log, end);
    calls.positions.moved = now != stored;
    calls.positions.was = std::move(stored);
    calls.positions.logs.insert(calls.positions.logs.begin(), std::move(now));
  }
  state.currentPath = databasePath;
  return calls;
}

}  // namespace tally
