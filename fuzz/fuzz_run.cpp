// Whole runs on files in memory, from any caller log, exclusion file, user file and TALLYDAY.DAT,
// on either board, with or without /TIME: the run returns 0 with the cursor on row 24 and ends in
// one of three ways. Done: the bulletin is new and passes its checks against the database, which
// is whole records behind today's header unless nothing was merged (then it is untouched, and the
// bulletin lists its callers of today, if any). An error line: its ERROR.LOG record with the
// message that names the file the run was at, the old bulletin, and the database as it was (or
// emptied by the reset of another day's file). The exclusion line: nothing changed.
// Then the calls that the log ended before its last, as a run counts them when their own runs
// never came: after a run on the log as it stood when one of them ended, a run on the whole log
// leaves the database and the bulletin that runs after each of the calls in turn leave; and with
// TALLYDAY.POS damaged, or left behind by another change of TALLYDAY.DAT, what it leaves without
// that file.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "daily/caller_record.h"
#include "daily/log_positions.h"
#include "fuzz_support.h"
#include "logs/call_ends.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "run/run.h"

namespace {

constexpr std::string_view kOldBulletin = "the bulletin of the last run\r\n";

std::string ConfigFile(const tally::Config& c) {
  std::string text;
  for (const std::string* field :
       {&c.title, &c.boardType, &c.bulletinPath, &c.userFilePath, &c.titleColor, &c.frameColor,
        &c.nameColor, &c.fromColor, &c.timeOrBaudColor, &c.callsColor, &c.minutesColor,
        &c.messagesColor, &c.uploadsColor, &c.downloadsColor, &c.statColor}) {
    text += *field + "\r\n";
  }
  return text;
}

// The texts of the status-area lines (after their squares), in the order the run showed them.
std::vector<std::string> StatusLines(const tally::test::ScreenModel& screen) {
  std::vector<std::string> lines;
  for (int row = 9; row <= 23; ++row) {
    if (screen.CharAt(row, 5) != '\xFE') continue;
    // Columns 6 to 79, inside the frame; a longer text runs on over the frame's bar.
    std::string text = screen.Row(row).substr(5, 74);
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
  }
  return lines;
}

constexpr std::string_view kDone = " Done.  Exiting TallyDay...";

// One run of `tail` on `files`, as the board starts it after a call: its last status line.
std::string RunOn(tally::platform::Files& files, const std::string& tail) {
  tally::test::FixedClock clock{tally::test::Dec22()};
  tally::test::ScreenModel screen;
  tally::Platform platform{clock, screen, files};
  FUZZ_CHECK(tally::Run(tail, platform) == 0);
  const std::vector<std::string> lines = StatusLines(screen);
  return lines.empty() ? std::string() : lines.back();
}

void Copy(const tally::test::MemoryFiles& from, tally::test::MemoryFiles& to) {
  for (const auto& [path, bytes] : from.Contents()) to.Put(path, bytes);
}

// A TALLYDAY.POS that is damaged, or that another change of TALLYDAY.DAT has left behind, is no
// position: on the files of `kept` with the whole log, a run leaves what it leaves without the
// file.
void CheckUnusablePositions(const tally::test::MemoryFiles& kept, const std::string& logPath,
                            const std::string& log, const std::string& tail,
                            const std::vector<std::string>& compared) {
  const std::string positions =
      tally::platform::HomeFile(tally::fuzz::kHome, tally::kPositionsName);
  const std::string database = tally::platform::HomeFile(tally::fuzz::kHome, "TALLYDAY.DAT");
  for (const bool damaged : {true, false}) {
    tally::test::MemoryFiles with;
    tally::test::MemoryFiles without;
    for (auto [path, bytes] : kept.Contents()) {
      // A caller's new-user field changed by another program.
      if (!damaged && path == database && !bytes.empty()) bytes.back() ^= 1;
      if (path == positions) {
        with.Put(path, damaged ? "TallyDay positions 1\r\nno such line\r\n" : bytes);
        continue;
      }
      with.Put(path, bytes);
      without.Put(path, bytes);
    }
    with.Put(logPath, log);
    without.Put(logPath, log);
    RunOn(with, tail);
    RunOn(without, tail);
    for (const std::string& path : compared) FUZZ_CHECK(with.Get(path) == without.Get(path));
  }
}

// From the files of `before`: runs on the log cut where its last calls but one ended, each in
// turn, then on the whole log, leave what a run on the log cut at the first of those ends and a
// run on the whole log leave, when the first run counted its call and kept the log's position and
// the last got as far as the database. (A run that ends at its caller's exclusion or at a fault in
// its log ends before it looks for earlier calls: those are the next run's, from the same
// position.)
void CheckCatchingUp(const tally::test::MemoryFiles& before, const std::string& logPath,
                     const std::string& log, const std::string& tail, bool wildcat,
                     const std::vector<std::string>& kept) {
  std::string_view read = log;
  while (!read.empty() && read.back() == '\x1A') read.remove_suffix(1);  // not part of the log
  const std::vector<std::int64_t> ends = wildcat ? tally::WildcatEarlierCallEnds(read, 0, true)
                                                 : tally::PcboardEarlierCallEnds(read, 0);
  if (ends.empty()) return;
  // Up to three calls whose runs never came, and the last call.
  const std::size_t first = ends.size() > 3 ? ends.size() - 3 : 0;
  tally::test::MemoryFiles catchingUp;
  Copy(before, catchingUp);
  catchingUp.Put(logPath, log.substr(0, static_cast<std::size_t>(ends[first])));
  // The position that run keeps, when it counted its call. One that counted nothing keeps none,
  // and one that failed keeps the position before it (none here): either way the next run
  // counts its last call only.
  if (RunOn(catchingUp, tail) != kDone ||
      !catchingUp.Get(tally::platform::HomeFile(tally::fuzz::kHome, tally::kPositionsName))) {
    return;
  }
  CheckUnusablePositions(catchingUp, logPath, log, tail, kept);
  tally::test::MemoryFiles eachRun;
  Copy(catchingUp, eachRun);
  for (std::size_t call = first + 1; call < ends.size(); ++call) {
    eachRun.Put(logPath, log.substr(0, static_cast<std::size_t>(ends[call])));
    RunOn(eachRun, tail);
  }
  eachRun.Put(logPath, log);
  RunOn(eachRun, tail);
  catchingUp.Put(logPath, log);
  if (RunOn(catchingUp, tail) != kDone) return;
  for (const std::string& path : kept) FUZZ_CHECK(catchingUp.Get(path) == eachRun.Get(path));
}

// The first run, on the whole log, and how it ended.
void CheckRun(tally::fuzz::MemoryRun& run, const tally::Config& config, tally::TimeMode timeMode,
              const std::optional<std::string>& database, const std::string& databasePath,
              const std::string& logPath, const std::string& tail) {
  FUZZ_CHECK(tally::Run(tail, run.platform) == 0);
  FUZZ_CHECK(run.screen.finished());
  FUZZ_CHECK(run.screen.cursorRow() == 24 && run.screen.cursorColumn() == 1);

  const std::vector<std::string> lines = StatusLines(run.screen);
  FUZZ_CHECK(!lines.empty());
  const std::string& last = lines.back();
  const std::optional<std::string> bulletin = run.files.Get(run.Home("WHOTODAY"));
  const std::optional<std::string> after = run.files.Get(databasePath);
  if (last == kDone) {
    FUZZ_CHECK(!run.files.Get(run.Home("ERROR.LOG")));
    const auto shown = [&lines](std::string_view line) {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    const bool noOne = shown(" No one has Called Today...");
    const bool noNewCall = shown(" No new Call to add Today...");
    if (noOne || noNewCall) {
      FUZZ_CHECK(!(noOne && noNewCall));
      // Nothing merged, and nothing written: a missing database is made empty, unless the newest
      // call was of another day.
      FUZZ_CHECK(after == database || (!database && after == ""));
      // The database's callers of today are listed whenever it holds any, and the status line
      // says so; the greeting stands for a day with none.
      const std::string today = tally::platform::FormatDate(run.clock.Now());
      const bool ofToday =
          database && database->size() > 10 && database->compare(1, 10, today) == 0;
      const std::vector<tally::CallerRecord> todays =
          ofToday ? tally::fuzz::DecodeCallers(*database) : std::vector<tally::CallerRecord>();
      FUZZ_CHECK(noNewCall == !todays.empty());
      if (todays.empty()) {
        tally::fuzz::CheckBulletin(*bulletin, config, timeMode, std::nullopt);
      } else {
        tally::fuzz::CheckBulletin(*bulletin, config, timeMode, todays);
      }
      return;
    }
    tally::fuzz::CheckDatabaseShape(*after, run.clock.Now());
    tally::fuzz::CheckBulletin(*bulletin, config, timeMode, tally::fuzz::DecodeCallers(*after));
    return;
  }
  FUZZ_CHECK(bulletin == kOldBulletin);
  FUZZ_CHECK(after == database || after == "");
  if (last.starts_with(" Error:")) {
    const std::optional<std::string> log = run.files.Get(run.Home("ERROR.LOG"));
    FUZZ_CHECK(log && log->find("  Error in TallyDay:  ") != std::string::npos);
    const int code = std::stoi(log->substr(log->find("TallyDay: ") + 10));
    tally::fuzz::ExpectCode(code, {tally::platform::kInvalidArgument, tally::platform::kOverflow,
                                   tally::platform::kBadRecordNumber});
    // The message names the file the run was at: the log, or once the caller's name was read the
    // exclusion file, or the database whose totals overflowed.
    const std::size_t start = log->find("\r\n", log->find("TallyDay: ")) + 2;
    const std::string message = log->substr(start, log->find("\r\n", start) - start);
    const std::string named[] = {logPath, run.Home("TALLYDAY.USR"), databasePath};
    FUZZ_CHECK(std::any_of(std::begin(named), std::end(named), [&](const std::string& path) {
      return message == tally::platform::ErrorMessage(code, path);
    }));
    FUZZ_CHECK(last == (" Error:  " + message).substr(0, 74));
    return;
  }
  FUZZ_CHECK(last.starts_with(" Excluding "));
  FUZZ_CHECK(!run.files.Get(run.Home("ERROR.LOG")));
  return;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  tally::fuzz::MemoryRun run;
  tally::fuzz::ScreenToReport() = &run.screen;
  static constexpr std::array<const char*, 5> kBoardTypes = {"PCBOARD", "Wildcat", "WILDCAT ", "",
                                                             "wildcat"};
  tally::Config config = tally::fuzz::BulletinConfig(false, input.ConsumeRandomLengthString(80),
                                                     input.ConsumeBytesAsString(11));
  config.boardType = kBoardTypes[input.ConsumeIntegralInRange<std::size_t>(0, 4)];
  const bool wildcat = tally::IsWildcat(config);
  if (wildcat) config = tally::fuzz::BulletinConfig(true, config.title, "");
  config.boardType = wildcat ? "wildcat" : config.boardType;
  config.bulletinPath = run.Home("WHOTODAY");
  config.userFilePath = run.Home("USERS");
  const bool timeSwitch = input.ConsumeBool();
  const tally::TimeMode timeMode = timeSwitch ? tally::TimeMode::TimeOfCall : tally::TimeMode::Baud;
  run.files.Put(run.Home("TALLYDAY.CFG"), ConfigFile(config));
  run.files.Put(run.Home("TALLYDAY.USR"), input.ConsumeRandomLengthString(40));
  run.files.Put(run.Home("USERS"), input.ConsumeRandomLengthString(2000));
  run.files.Put(run.Home("WHOTODAY"), std::string(kOldBulletin));
  const std::string databasePath = run.Home("TALLYDAY.DAT");
  std::optional<std::string> database;
  if (input.ConsumeBool()) {
    database = input.ConsumeBool() ? tally::EncodeCallerRecord(tally::DateHeader(run.clock.Now()))
                                   : std::string();
    *database += input.ConsumeRandomLengthString(1000);
    run.files.Put(databasePath, *database);
  }
  const std::string logPath = run.Home(wildcat ? "ACTIVITY.001" : "CALLER");
  const std::string log = input.ConsumeRemainingBytesAsString();
  run.files.Put(logPath, log);
  const std::string tail = std::string(tally::fuzz::kHome) + " " +
                           run.Home(wildcat ? "ACTIVITY.1" : "CALLER") +
                           (timeSwitch ? " /TIME" : "");
  tally::test::MemoryFiles before;
  Copy(run.files, before);
  CheckRun(run, config, timeMode, database, databasePath, logPath, tail);
  CheckCatchingUp(before, logPath, log, tail, wildcat, {databasePath, run.Home("WHOTODAY")});
  return 0;
}
