// A power cut at every moment of whole runs of both boards. Each run goes on files in memory under
// a recording; every state a cut can leave on disk (support/crash_states.h) must keep the promises
// of a run: TALLYDAY.DAT whole records behind a header; the bulletin the old one or the new one
// (in place: also cut short, until the run says it is done); every finished day the reports saw
// before the run still there for them, with the same callers, and none kept twice in one file;
// once the run has said " Done.  Exiting TallyDay...", the call and the new bulletin on disk; and
// the next run on that state ending as the run on a clean board did, with no call lost and none
// counted twice, and the history and the days that wait for it as on a clean board.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/calendar.h"
#include "daily/caller_record.h"
#include "daily/history.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "report/stored_days.h"
#include "run/run.h"
#include "support/board_colors.h"
#include "support/crash_states.h"
#include "support/daily_fixture.h"
#include "support/expected_bulletin.h"
#include "support/fixed_clock.h"
#include "support/log_builders.h"
#include "support/memory_files.h"
#include "support/recording_files.h"
#include "support/screen_model.h"
#include "support/wildcat_builders.h"

namespace tally {
namespace {

using test::Board;
using test::FileMap;

const std::string kDone = " Done.  Exiting TallyDay...";
// Longer than the new one, so that new bytes over it without its end would show.
const std::string kOldBulletin = [] {
  std::string bulletin;
  for (int line = 0; line < 100; ++line) bulletin += "the bulletin of the last run\r\n";
  return bulletin;
}();
constexpr platform::LocalTime kNow{2026, 12, 22, 15, 0, 0};

// TallyDay's files are in its home folder, the board's in a folder of the board's.
std::string Home(std::string_view name) {
  return platform::HomeFile("HOME", name);
}
std::string OnBoard(std::string_view name) {
  return platform::HomeFile("BOARD", name);
}
const std::string kDatabase = Home("TALLYDAY.DAT");
const std::string kBulletin = OnBoard("WHOTODAY");
const std::string kHistory = Home("TALLYDAY.HST");
const std::string kWaiting = Home("TALLYDAY.HSP");

std::string Header(int day) {
  return EncodeCallerRecord(DateHeader({2026, 12, day, 8, 0, 0}));
}
std::string Caller(std::string_view name, std::string_view timeOfCall) {
  return EncodeCallerRecord({.name = std::string(name),
                             .from = "Tulsa, OK",
                             .timeOfCall = std::string(timeOfCall),
                             .baud = 9600,
                             .calls = 1,
                             .minutes = 40});
}

// A block of the history: the header of the 12th-of-December-and-so-on `day` counting `callers`,
// then `records` (which may hold fewer, for a block cut short).
std::string Block(int day, int callers, std::string_view records) {
  std::string header = Header(day);
  header[kHistoryCountOffset] = static_cast<char>(callers);
  return header + std::string(records);
}

struct Scenario {
  const char* what;
  Board board;
  std::optional<std::string> database;   // TALLYDAY.DAT as the run finds it; nothing: not there
  bool oldBulletin;                      // the bulletin of an earlier run is there
  bool refusesNewFiles;                  // the bulletin's folder takes no new file
  std::optional<std::string> history{};  // TALLYDAY.HST; nothing: not there
  std::optional<std::string> waiting{};  // TALLYDAY.HSP; nothing: not there
  bool historyIsAFolder = false;         // a folder stands at TALLYDAY.HST
};

// The board before the run. John Doe's call has ended. A first run (no database) finds no PCBoard
// user file either: the lookup creates it empty, a file that no later run needs kept.
FileMap BoardBefore(const Scenario& scenario) {
  const bool pcboard = scenario.board == Board::Pcboard;
  std::vector<std::string> config = {"Power Cut BBS", pcboard ? "PCBOARD" : "WILDCAT", kBulletin,
                                     OnBoard("USERS")};
  for (const std::string& line : test::ColorLines(test::ColorsOf(scenario.board))) {
    config.push_back(line);
  }
  FileMap files = {{Home("TALLYDAY.CFG"), test::Joined(config)}, {Home("TALLYDAY.USR"), ""}};
  if (pcboard) {
    files[OnBoard("CALLER")] = test::CallerLog(test::JohnDoeCallLines());
    if (scenario.database) files[OnBoard("USERS")] = test::UserRecord("JOHN DOE", "Plano, TX");
  } else {
    files[OnBoard("ACTIVITY.001")] = test::ActivityLog(
        {"Activity log of node 1", test::OpeningLine("John Doe", "Dallas, TX", "2400", "12/22/26"),
         "   * COMMENT", "14:31 NODE 1 Logged off normally: 26 min"});
  }
  if (scenario.database) files[kDatabase] = *scenario.database;
  if (scenario.oldBulletin) files[kBulletin] = kOldBulletin;
  if (scenario.history) files[kHistory] = *scenario.history;
  if (scenario.waiting) files[kWaiting] = *scenario.waiting;
  return files;
}

// The screen, passed through; notes how far the journal had come when the run said it was done.
class MarkingConsole final : public platform::Console {
 public:
  explicit MarkingConsole(const test::RecordingFiles& files) : files_(files) {}

  void Clear() override { screen_.Clear(); }
  void MoveTo(int row, int column) override { screen_.MoveTo(row, column); }
  void Write(std::string_view cp437, int color) override {
    if (cp437 == kDone) doneAt = files_.operations.size();
    screen_.Write(cp437, color);
  }
  void EndLine() override { screen_.EndLine(); }
  void Finish() override { screen_.Finish(); }
  void WriteStandardError(std::string_view cp437) override { screen_.WriteStandardError(cp437); }

  std::optional<std::size_t> doneAt;  // the operations done before " Done." was shown

 private:
  const test::RecordingFiles& files_;
  test::ScreenModel screen_;
};

struct Outcome {
  FileMap files;
  std::vector<test::FileOperation> journal;
  std::optional<std::size_t> doneAt;
};

// One run after John Doe's call on `files`.
Outcome RunBoard(const Scenario& scenario, const FileMap& files) {
  test::MemoryFiles memory;
  for (const auto& [path, bytes] : files) memory.Put(path, bytes);
  if (scenario.refusesNewFiles) memory.RefuseNewFiles(test::FolderOf(kBulletin));
  if (scenario.historyIsAFolder) memory.PutFolder(kHistory);
  test::RecordingFiles recording(memory);
  MarkingConsole console(recording);
  test::FixedClock clock(kNow);
  Platform platform{clock, console, recording};
  const std::string log = scenario.board == Board::Pcboard ? "CALLER" : "ACTIVITY.1";
  EXPECT_EQ(Run("HOME " + OnBoard(log), platform), 0);
  return {memory.Contents(), std::move(recording.operations), console.doneAt};
}

std::optional<std::string> Find(const FileMap& files, const std::string& path) {
  const auto found = files.find(path);
  if (found == files.end()) return std::nullopt;
  return found->second;
}

// Whether both hold the same file at `path`, or neither: without a copy of a long history.
bool SameFile(const FileMap& a, const FileMap& b, const std::string& path) {
  const auto inA = a.find(path);
  const auto inB = b.find(path);
  if (inA == a.end() || inB == b.end()) return (inA == a.end()) == (inB == b.end());
  return inA->second == inB->second;
}

std::string Shown(const std::optional<std::string>& bytes) {
  return bytes ? std::to_string(bytes->size()) + " bytes" : "missing";
}

// Whole records behind a header a run leaves: the one the run found, today's, or zeros where the
// file was empty and the header's write was lost while a record's was kept (the next run reads
// that as no day's and empties the file).
bool WholeRecordsBehindAHeader(const std::string& database, const std::string& headerBefore) {
  if (database.empty()) return true;
  if (database.size() % kRecordSize != 0) return false;
  const std::string header = database.substr(0, kRecordSize);
  return header == headerBefore || header == Header(22) || header == std::string(kRecordSize, '\0');
}

// The finished days as the reports see them on `files` (TALLYDAY.HST, TALLYDAY.HSP and the day of
// TALLYDAY.DAT, when it is not today's): each date's callers, 65 bytes each, as a hash of them, for
// a long history holds thousands. Without a history none is kept: a new day's first call empties
// TALLYDAY.DAT.
std::map<int, std::size_t> DaysSeen(const Scenario& scenario, const FileMap& files) {
  if (!scenario.history && !scenario.historyIsAFolder) return {};
  test::MemoryFiles memory;
  for (const auto& [path, bytes] : files) memory.Put(path, bytes);
  std::string path;
  StoredDays stored = ReadStoredDays(memory, "HOME", std::numeric_limits<int>::min() / 2,
                                     DayNumber(kNow) - 1, path);
  std::map<int, std::size_t> days;
  for (const StoredDay& day : stored.days) {
    days[day.dayNumber] = std::hash<std::string_view>()(DayRecords(stored, day, path));
  }
  return days;
}

// The dates of the blocks of each file of days, and how many blocks have each.
using DatesKept = std::map<std::string, std::map<std::string, int>>;
DatesKept DatesOf(const FileMap& files) {
  DatesKept dates;
  for (const std::string& path : {kHistory, kWaiting}) {
    const auto found = files.find(path);
    if (found == files.end()) continue;
    const std::string& bytes = found->second;
    for (const HistoryBlock& block : ReadableBlocks(ScanHistory(bytes))) {
      ++dates[path][std::string(BlockDate(bytes, block))];
    }
  }
  return dates;
}

// A day kept twice in one file of days, where it was not so before: "" when there is none.
std::string DayKeptTwice(const FileMap& files, const DatesKept& before) {
  for (const auto& [path, dates] : DatesOf(files)) {
    const auto was = before.find(path);
    for (const auto& [date, count] : dates) {
      int earlier = 0;
      if (was != before.end()) {
        const auto found = was->second.find(date);
        if (found != was->second.end()) earlier = found->second;
      }
      if (count > std::max(1, earlier)) return date + " in " + path;
    }
  }
  return "";
}

struct Verdict {
  std::size_t states = 0;
  std::size_t broken = 0;
  std::string first;  // what the first broken state broke
};

// Every state of every cut of the scenario's run, checked.
Verdict Explore(const Scenario& scenario) {
  const FileMap before = BoardBefore(scenario);
  const Outcome clean = RunBoard(scenario, before);
  Verdict verdict;
  if (!clean.doneAt) {
    ADD_FAILURE() << "the run on a clean board did not say it was done";
    return verdict;
  }
  EXPECT_EQ(test::Replayed(before, clean.journal), clean.files)
      << "the journal does not tell what the run did to its files";
  const std::optional<std::string> oldBulletin = Find(before, kBulletin);
  const std::string headerBefore = Find(before, kDatabase).value_or("").substr(0, kRecordSize);
  const std::optional<std::string> database = Find(clean.files, kDatabase);
  const std::optional<std::string> bulletin = Find(clean.files, kBulletin);
  const std::vector<std::string> entries = test::RecordingFiles::Journal(clean.journal);
  const std::map<int, std::size_t> daysBefore = DaysSeen(scenario, before);
  const DatesKept datesBefore = DatesOf(before);

  verdict.states =
      test::ForEachCrashState(before, clean.journal, [&](std::size_t cut, const FileMap& files) {
        const std::optional<std::string> dat = Find(files, kDatabase);
        const std::optional<std::string> shown = Find(files, kBulletin);
        const bool done = cut >= *clean.doneAt;
        // Rewritten in place, the bulletin is emptied first; a cut then leaves what reached the
        // disk of the new one, each byte of it or a zero.
        const bool cutShort =
            scenario.refusesNewFiles && !done && shown && shown->size() <= bulletin->size() &&
            std::equal(shown->begin(), shown->end(), bulletin->begin(),
                       [](char now, char written) { return now == written || now == '\0'; });
        std::string fault;
        const std::map<int, std::size_t> days = DaysSeen(scenario, files);
        const std::string twice = DayKeptTwice(files, datesBefore);
        if (dat && !WholeRecordsBehindAHeader(*dat, headerBefore)) {
          fault = "TALLYDAY.DAT is no whole records behind a header";
        } else if (std::any_of(daysBefore.begin(), daysBefore.end(), [&](const auto& day) {
                     const auto found = days.find(day.first);
                     return found == days.end() || found->second != day.second;
                   })) {
          fault = "a day the reports saw before is lost, or not as it was";
        } else if (!twice.empty()) {
          fault = "a day kept twice: " + twice;
        } else if (shown != oldBulletin && shown != bulletin && !cutShort) {
          fault = "the bulletin is neither the old one nor the new one";
        } else if (done && dat != database) {
          fault = "the run said it was done, but TALLYDAY.DAT is not as it left it";
        } else if (done && shown != bulletin) {
          fault = "the run said it was done, but the new bulletin is not in place";
        } else {
          const Outcome next = RunBoard(scenario, files);
          if (!next.doneAt) {
            fault = "the next run did not say it was done";
          } else if (Find(next.files, kDatabase) != database) {
            fault = "after the next run TALLYDAY.DAT is not as on a clean board";
          } else if (Find(next.files, kBulletin) != bulletin) {
            fault = "after the next run the bulletin is not as on a clean board";
          } else if (!SameFile(next.files, clean.files, kHistory) ||
                     !SameFile(next.files, clean.files, kWaiting)) {
            fault =
                "after the next run the history or its waiting days are not as on a clean board";
          }
        }
        if (fault.empty() || verdict.broken++ > 0) return;
        verdict.first = "cut after " + std::to_string(cut) + " operations" +
                        (cut > 0 ? " (the last: " + entries[cut - 1] + ")" : "") +
                        (done ? ", " + kDone + " shown" : "") + ": " + fault + "; TALLYDAY.DAT " +
                        Shown(dat) + ", the bulletin " + Shown(shown);
      });
  return verdict;
}

// The states are no better than the rules they are built by: what a cut at the end of a few steps
// can leave of one file.
TEST(PowerCutTest, StatesKeepOnlyWhatWasFlushed) {
  using Step = std::function<void(platform::Files&)>;
  const auto newFile = [](platform::Files& files) {
    files.Open("D/F", platform::OpenMode::Records)->WriteAt(0, "new");
  };
  const auto flushed = [](platform::Files& files) {
    auto file = files.Open("D/F", platform::OpenMode::Records);
    file->WriteAt(0, "new");
    file->Flush();
  };
  const auto replaced = [](bool flush, bool flushFolder) {
    return [=](platform::Files& files) {
      auto replacement = files.OpenReplacement("D/F");
      replacement->Write("new");
      if (flush) replacement->Flush();
      replacement->Commit();
      if (flushFolder) replacement->FlushFolder();
    };
  };
  using States = std::set<std::optional<std::string>>;
  struct Row {
    const char* what;
    std::optional<std::string> before;
    bool refusesNewFiles;
    Step steps;
    States atTheEnd;
  };
  const Row rows[] = {
      {"a new file written", std::nullopt, false, newFile, {std::nullopt, "", "new"}},
      {"a new file flushed", std::nullopt, false, flushed, {std::nullopt, "new"}},
      {"a new file and its folder flushed",
       std::nullopt,
       false,
       [&](platform::Files& files) {
         flushed(files);
         files.FlushFolder("D");
       },
       {"new"}},
      {"a write after a flush",
       "old",
       false,
       [](platform::Files& files) {
         auto file = files.Open("D/F", platform::OpenMode::Records);
         file->WriteAt(3, "er");
         file->Flush();
         file->WriteAt(0, "h");
       },
       {"older", "hlder"}},
      {"a truncation and a write",
       "old bytes",
       false,
       [](platform::Files& files) {
         auto file = files.Open("D/F", platform::OpenMode::Records);
         file->Truncate(0);
         file->WriteAt(0, "new");
       },
       {"old bytes", "", "new", "new bytes"}},
      {"a replacement renamed", "old", false, replaced(true, false), {"old", "new"}},
      {"a replacement renamed, its folder flushed", "old", false, replaced(true, true), {"new"}},
      {"a replacement renamed unflushed, its folder flushed",
       "old",
       false,
       replaced(false, true),
       {"", "new"}},
      {"a replacement in place", "old bytes", true, replaced(false, false), {"", "new"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test::FileMap before;
    if (row.before) before["D/F"] = *row.before;
    test::MemoryFiles memory;
    for (const auto& [path, bytes] : before) memory.Put(path, bytes);
    if (row.refusesNewFiles) memory.RefuseNewFiles("D");
    test::RecordingFiles recording(memory);
    row.steps(recording);
    States atTheEnd;
    test::ForEachCrashState(before, recording.operations,
                            [&](std::size_t cut, const test::FileMap& files) {
                              if (cut == recording.operations.size()) {
                                atTheEnd.insert(Find(files, "D/F"));
                              }
                            });
    EXPECT_EQ(atTheEnd, row.atTheEnd);
    EXPECT_EQ(test::Replayed(before, recording.operations), memory.Contents());
  }
}

TEST(PowerCutTest, NoStateACutLeavesLosesACallReportedDoneOrCountsOneTwice) {
  const Scenario scenarios[] = {
      {"PCBoard, a first run: no database, no bulletin", Board::Pcboard, std::nullopt, false,
       false},
      {"PCBoard, a caller's second call of the day", Board::Pcboard,
       Header(22) + Caller("MARY ROE", "1310") + Caller("JOHN DOE", "0905"), true, false},
      {"PCBoard, the first call of a new day", Board::Pcboard,
       Header(21) + Caller("MARY ROE", "2210") + Caller("BOB LANE", "2300"), true, false},
      {"PCBoard, a bulletin folder that takes no new file", Board::Pcboard,
       Header(22) + Caller("MARY ROE", "1310"), true, true},
      {"Wildcat, a first run: no database, no bulletin", Board::Wildcat, std::nullopt, false,
       false},
      {"Wildcat, a caller's second call of the day", Board::Wildcat,
       Header(22) + Caller("Mary Roe", "13:10") + Caller("John Doe", "09:05"), true, false},
      {"Wildcat, the first call of a new day", Board::Wildcat,
       Header(21) + Caller("Mary Roe", "22:10") + Caller("Bob Lane", "23:00"), true, false},
      {"Wildcat, a bulletin folder that takes no new file", Board::Wildcat,
       Header(22) + Caller("Mary Roe", "13:10"), true, true},
  };
  std::size_t total = 0;
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.what);
    const Verdict verdict = Explore(scenario);
    EXPECT_EQ(verdict.broken, 0u) << verdict.broken << " of " << verdict.states
                                  << " crash states break a promise; the first: " << verdict.first;
    std::printf("[ crashes  ] %s: %zu crash states checked\n", scenario.what, verdict.states);
    total += verdict.states;
  }
  std::printf("[ crashes  ] %zu crash states checked in all\n", total);
}

// The same at a day change of a board that keeps a history: every step that keeps the finished
// day, in TALLYDAY.HST or, when that cannot take it, in TALLYDAY.HSP, and every repair made
// before an append.
TEST(PowerCutTest, NoStateACutLeavesAtADayChangeLosesADayOrKeepsOneTwice) {
  const std::string yesterday =
      Header(21) + Caller("MARY ROE", "2210") + Caller("BOB LANE", "2300");
  const std::string dec19 = Block(19, 1, Caller("ANN HALL", "1200"));
  const std::string dec20 = Block(20, 2, Caller("ANN HALL", "0900") + Caller("TOM REED", "1000"));
  // 3,500 days of 20 callers up to 2019: 4.8 MB, more than twice the longest block.
  const std::string longBefore = test::LongHistory({2010, 1, 1}, 3500, 20);
  const auto kept = [&](std::optional<std::string> history, std::optional<std::string> waiting,
                        bool folder) {
    return Scenario{.what = "",
                    .board = Board::Pcboard,
                    .database = yesterday,
                    .oldBulletin = true,
                    .refusesNewFiles = false,
                    .history = std::move(history),
                    .waiting = std::move(waiting),
                    .historyIsAFolder = folder};
  };
  struct Row {
    const char* what;
    Scenario scenario;
  };
  const Row rows[] = {
      {"a history of whole days", kept(dec19 + dec20, std::nullopt, false)},
      // Its mark is blanked before the append: kept without it, the count would swallow the 20th.
      {"a damaged history: a count that runs into the next day",
       kept(Block(19, 5, Caller("ANN HALL", "1200")) + dec20, std::nullopt, false)},
      {"a history cut in the last block, of another day",
       kept(dec19 + Block(20, 3, Caller("ANN HALL", "0900") + Caller("TOM REED", "1000") + "\x01"),
            std::nullopt, false)},
      // Cut on a record's end: its header is mended and nothing cut, and the mended count must be
      // on disk before the 21st follows, which the old count would take for a caller of the 20th.
      {"a history cut in the last block on a record's end, of another day",
       kept(dec19 + Block(20, 3, Caller("ANN HALL", "0900") + Caller("TOM REED", "1000")),
            std::nullopt, false)},
      {"a history cut in the finished day's block",
       kept(dec20 + Block(21, 2, Caller("MARY ROE", "2210")), std::nullopt, false)},
      {"a history the run cannot open: a folder in its place",
       kept(std::nullopt, std::nullopt, true)},
      {"still no history, a day waiting already", kept(std::nullopt, dec20, true)},
      {"a history that takes the waiting day now", kept(dec19, dec20, false)},
      // A run reads the tail of a long history alone: the repair there is made from that reading.
      {"a long history with a count in its tail that runs into the next day",
       kept(longBefore + Block(19, 5, Caller("ANN HALL", "1200")) + dec20, std::nullopt, false)},
  };
  std::size_t total = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Verdict verdict = Explore(row.scenario);
    EXPECT_EQ(verdict.broken, 0u) << verdict.broken << " of " << verdict.states
                                  << " crash states break a promise; the first: " << verdict.first;
    std::printf("[ crashes  ] %s: %zu crash states checked\n", row.what, verdict.states);
    total += verdict.states;
  }
  std::printf("[ crashes  ] %zu crash states checked in all\n", total);
}

}  // namespace
}  // namespace tally
