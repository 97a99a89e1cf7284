// A power cut at every moment of a run that counts three calls, two of them the calls of runs that
// never came (on a new day, one of them may be of the day before): every state a cut can leave on
// disk (support/crash_states.h), then the board's next run, must end as on a board that ran after
// every call: each call counted once, none lost. The next run is either the same run again (the
// board's trigger once more) or the run after one more call. Both boards; the same day, and the
// first calls of a new day with a history kept.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "daily/caller_record.h"
#include "daily/log_positions.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "run/run.h"
#include "support/board_colors.h"
#include "support/crash_states.h"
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

std::string Home(std::string_view name) {
  return platform::HomeFile("HOME", name);
}
const std::string kDatabase = Home("TALLYDAY.DAT");
const std::string kPositions = Home("TALLYDAY.POS");
const std::string kHistory = Home("TALLYDAY.HST");
const std::string kBulletin = Home("WHOTODAY");
const std::string kErrors = Home("ERROR.LOG");

struct Call {
  std::string name;
  int day;
  std::string end;  // "09:20"
  int minutes;
};

std::string LogPath(Board board) {
  return Home(board == Board::Pcboard ? "CALLER" : "ACTIVITY.001");
}

std::string Lines(Board board, const Call& call) {
  const std::string date = std::string(call.day < 10 ? "0" : "") + std::to_string(call.day);
  const std::string start = call.end.substr(0, 2) + ":00";
  if (board == Board::Pcboard) {
    return test::CallerLog(
        {test::CallerLine(call.name + " (2400) (Q) DALLAS, TX", "", "12-" + date + "-26", start),
         "(D) GAMES.ZIP", test::DateLine("12-" + date + "-26", call.end, "Caller logged off"),
         "MINUTES USED: " + std::to_string(call.minutes), test::SeparatorLine()});
  }
  return test::ActivityLog(
      {start + " " + call.name + " [1] - Dallas, TX at 2400 on 12/" + date + "/26",
       "   * FILE [1] DOWNLOADED GAMES.ZIP",
       call.end + " NODE 1 Logged off normally: " + std::to_string(call.minutes) + " min"});
}

// The board's home before its first call: configuration, exclusion file, user file, the log's
// start, and an empty history when it keeps one.
FileMap NewBoard(Board board, bool history) {
  std::vector<std::string> config = {
      "Power Cut BBS", board == Board::Pcboard ? "PCBOARD" : "WILDCAT", kBulletin, Home("USERS")};
  for (const std::string& line : test::ColorLines(test::ColorsOf(board))) config.push_back(line);
  FileMap files = {{Home("TALLYDAY.CFG"), test::Joined(config)},
                   {Home("TALLYDAY.USR"), ""},
                   {Home("USERS"), ""},
                   {LogPath(board), board == Board::Pcboard ? "" : "Activity log\r\n"}};
  if (history) files[kHistory] = "";
  return files;
}

struct Outcome {
  FileMap files;
  std::vector<test::FileOperation> journal;
  bool done = false;
};

// One run after `call` on `files`.
Outcome RunAfter(Board board, const FileMap& files, const Call& call) {
  test::MemoryFiles memory;
  for (const auto& [path, bytes] : files) memory.Put(path, bytes);
  test::RecordingFiles recording(memory);
  test::ScreenModel screen;
  test::FixedClock clock(
      {2026, 12, call.day, std::stoi(call.end.substr(0, 2)), std::stoi(call.end.substr(3, 2)), 30});
  Platform platform{clock, screen, recording};
  const std::string log = board == Board::Pcboard ? "CALLER" : "ACTIVITY.1";
  EXPECT_EQ(Run("HOME " + Home(log), platform), 0);
  bool done = false;
  for (int row = 9; row <= 23; ++row)
    done = done || screen.Row(row).substr(5, kDone.size()) == kDone;
  return {memory.Contents(), std::move(recording.operations), done};
}

FileMap WithCall(Board board, FileMap files, const Call& call) {
  files[LogPath(board)] += Lines(board, call);
  return files;
}

std::optional<std::string> Find(const FileMap& files, const std::string& path) {
  const auto found = files.find(path);
  if (found == files.end()) return std::nullopt;
  return found->second;
}

// Where each log stands by TALLYDAY.POS and TALLYDAY.DAT as they are.
std::optional<std::vector<LogPosition>> Settled(const FileMap& files) {
  const auto text = Find(files, kPositions);
  if (!text) return std::nullopt;
  const auto parsed = ParsePositions(*text);
  if (!parsed) return std::nullopt;
  return SettledPositions(*parsed, Find(files, kDatabase).value_or(""));
}

struct Scenario {
  const char* what;
  Board board;
  bool history;
  std::vector<Call> calls;  // the first counted by a run of its own, the next three by one run
  Call next;                // the call after them
};

struct Verdict {
  std::size_t states = 0;
  std::size_t broken = 0;
  std::string first;
};

Verdict Explore(const Scenario& scenario) {
  const Board board = scenario.board;
  // A board that ran after every call.
  FileMap clean = NewBoard(board, scenario.history);
  for (const Call& call : scenario.calls)
    clean = RunAfter(board, WithCall(board, clean, call), call).files;
  const FileMap cleanNext =
      RunAfter(board, WithCall(board, clean, scenario.next), scenario.next).files;

  // The board of the test: the first call counted, the runs of the next two never came.
  FileMap before = NewBoard(board, scenario.history);
  before = RunAfter(board, WithCall(board, before, scenario.calls[0]), scenario.calls[0]).files;
  for (std::size_t i = 1; i < scenario.calls.size(); ++i) {
    before = WithCall(board, before, scenario.calls[i]);
  }
  const Call& last = scenario.calls.back();
  const Outcome run = RunAfter(board, before, last);
  Verdict verdict;
  EXPECT_TRUE(run.done);
  EXPECT_EQ(Find(run.files, kDatabase), Find(clean, kDatabase)) << "the run itself";
  EXPECT_EQ(test::Replayed(before, run.journal), run.files);
  std::size_t doneAt = run.journal.size();
  // The operations before the bulletin's folder is flushed are those before " Done.".
  for (std::size_t i = run.journal.size(); i-- > 0;) {
    if (run.journal[i].kind == test::FileOperation::Kind::FlushFolder &&
        run.journal[i].path == kBulletin) {
      doneAt = i + 1;
      break;
    }
  }
  const std::vector<std::string> entries = test::RecordingFiles::Journal(run.journal);

  verdict.states =
      test::ForEachCrashState(before, run.journal, [&](std::size_t cut, const FileMap& files) {
        std::string fault;
        const bool done = cut >= doneAt;
        if (done && Find(files, kDatabase) != Find(run.files, kDatabase)) {
          fault = "done, but TALLYDAY.DAT is not as the run left it";
        } else if (done && Find(files, kBulletin) != Find(run.files, kBulletin)) {
          fault = "done, but the bulletin is not the run's";
        } else if (done && Settled(files) != Settled(run.files)) {
          fault = "done, but TALLYDAY.POS does not say what the run counted";
        } else {
          const struct {
            const char* what;
            FileMap expected;
            Outcome next;
          } nexts[] = {
              {"the same run again", clean, RunAfter(board, files, last)},
              {"the run after the next call", cleanNext,
               RunAfter(board, WithCall(board, files, scenario.next), scenario.next)},
          };
          for (const auto& next : nexts) {
            if (!fault.empty()) break;
            const std::string then = std::string(", then ") + next.what;
            if (!next.next.done) {
              fault = "the next run did not say it was done" + then;
            } else if (Find(next.next.files, kDatabase) != Find(next.expected, kDatabase)) {
              fault = "TALLYDAY.DAT is not as on a board that ran after every call" + then;
            } else if (Find(next.next.files, kBulletin) != Find(next.expected, kBulletin)) {
              fault = "the bulletin is not as on a board that ran after every call" + then;
            } else if (Find(next.next.files, kHistory) != Find(next.expected, kHistory)) {
              fault = "TALLYDAY.HST is not as on a board that ran after every call" + then;
            } else if (Settled(next.next.files) != Settled(next.expected)) {
              fault = "the log's position is not as on a board that ran after every call" + then;
            } else if (Find(next.next.files, kErrors)) {
              fault = "ERROR.LOG: " + *Find(next.next.files, kErrors) + then;
            }
          }
        }
        if (fault.empty() || verdict.broken++ > 0) return;
        verdict.first = "cut after " + std::to_string(cut) + " operations" +
                        (cut > 0 ? " (the last: " + entries[cut - 1] + ")" : "") + ": " + fault;
      });
  return verdict;
}

TEST(PowerCutCatchUpTest, ACutInARunThatCountsThreeCallsLosesNoneAndCountsNoneTwice) {
  // John calls twice: a replay of his first call after his second was counted would count it
  // again, as the time of call is his second's.
  const auto calls = [](int day, const char* end) {
    return std::vector<Call>{{"KATE MORRIS", day, end, 5},
                             {"JOHN DOE", 22, "09:20", 18},
                             {"MARY ROE", 22, "10:40", 35},
                             {"JOHN DOE", 22, "11:31", 16}};
  };
  // The first run of the morning finds a call of the evening before whose run never came: it
  // counts in that day, which goes to the history with it.
  const std::vector<Call> lateCall = {{"KATE MORRIS", 21, "22:10", 5},
                                      {"NIGHT OWL", 21, "23:30", 40},
                                      {"JOHN DOE", 22, "09:20", 18},
                                      {"JOHN DOE", 22, "11:31", 16}};
  const Call next{"ELLEN PARKS", 22, "12:25", 25};
  // Seven callers of the gap: the database's write runs over its first sector's end, and a cut
  // can tear it.
  std::vector<Call> many = {{"KATE MORRIS", 22, "08:10", 5}};
  for (const char* name : {"ANN ADAMS", "BEN BROWN", "CAROL CHASE", "DAN DUNN", "EVE EVANS",
                           "FRED FOX", "GREG HALL"}) {
    many.push_back({name, 22, "0" + std::to_string(many.size() + 1) + ":30", 5});
  }
  const Scenario scenarios[] = {
      {"PCBoard, the same day", Board::Pcboard, false, calls(22, "08:10"), next},
      {"PCBoard, the first calls of a new day, with a history", Board::Pcboard, true,
       calls(21, "23:10"), next},
      {"Wildcat, the same day", Board::Wildcat, false, calls(22, "08:10"), next},
      {"Wildcat, the first calls of a new day, with a history", Board::Wildcat, true,
       calls(21, "23:10"), next},
      {"PCBoard, a day change with a call of the day before in the gap", Board::Pcboard, true,
       lateCall, next},
      {"Wildcat, a day change with a call of the day before in the gap", Board::Wildcat, true,
       lateCall, next},
      {"PCBoard, a gap whose write runs over a sector's end", Board::Pcboard, false, many, next},
      {"Wildcat, a gap whose write runs over a sector's end", Board::Wildcat, false, many, next},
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

}  // namespace
}  // namespace tally
