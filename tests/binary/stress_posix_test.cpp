// Many nodes of one board at once, sharing one home directory: each node appends a call to its
// own log and runs the built program, call after call, as its logoff batch does, while a caller
// keeps opening the bulletin. Afterwards every caller is in TALLYDAY.DAT with the right calls
// and totals, no record is damaged, and every bulletin the reader saw was whole. With a history,
// TALLYDAY.DAT holds yesterday at the start, so the nodes' first calls all meet the day change at
// once: yesterday is kept in TALLYDAY.HST exactly once, and every call is counted once over
// today and the history. With a third of the runs missed or killed at a random moment, the next
// run on each log counts what they did not, and every call is still counted once. The size comes
// from TALLYDAY_STRESS_NODES and TALLYDAY_STRESS_CALLS (16 nodes of 40 calls when unset);
// bench/stress.sh runs larger ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "binary/child_posix.h"
#include "binary/sample_board.h"
#include "common/upper_case.h"
#include "daily/caller_record.h"
#include "daily/history.h"
#include "support/daily_fixture.h"
#include "support/temp_dir.h"

namespace tally::test {
namespace {

int SizeFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

const std::string kExcluded = "Excluded Caller";
const std::string kLookedUp = "SHARED CALLER 0";  // in the PCBoard user file
const std::string kUserFileCity = "From The User File";

// What the database must hold for one caller at the end.
struct Expected {
  int calls = 0;
  int minutes = 0;
  int messages = 0;
  int uploads = 0;
  int downloads = 0;
  int carrierDropped = 0;
  int newUser = 0;
  std::set<std::string> names;                         // the forms the logs wrote it in
  std::set<std::pair<std::string, std::string>> last;  // (time, from) of each of its calls
};

struct Plan {
  std::vector<std::vector<BoardCall>> nodes;
  std::map<std::string, Expected> callers;  // by upper-cased name
  int excludedCalls = 0;
};

// Each node's calls: callers of its own, callers who call every node (in varying case), the
// excluded caller and callers who call once. A caller's calls end at different minutes, as
// they must for the database to count each of them.
Plan MakePlan(Board board, int nodes, int callsPerNode) {
  Plan plan;
  std::mt19937 random(20261222);
  std::map<std::string, int> nextMinute;
  for (int node = 1; node <= nodes; ++node) {
    std::vector<BoardCall>& calls = plan.nodes.emplace_back();
    for (int i = 0; i < callsPerNode; ++i) {
      BoardCall call;
      int kind = static_cast<int>(random() % 20);
      // A node's last call has a run of its own: an excluded caller's ends at once, before it
      // could count the calls whose runs were missed.
      if (kind == 16 && i + 1 == callsPerNode) kind = 17;
      if (kind < 6) {
        call.name = "Node " + std::to_string(node) + " Caller " + std::to_string(random() % 3);
      } else if (kind < 16) {
        const std::string number = std::to_string(random() % 6);
        const std::string forms[] = {"Shared Caller " + number, "SHARED CALLER " + number,
                                     "shared caller " + number};
        call.name = forms[random() % 3];
      } else if (kind < 17) {
        call.name = kExcluded;
      } else {
        call.name = "Once " + std::to_string(node) + "-" + std::to_string(i);
      }
      const std::string key = UpperCase(call.name);
      if (nextMinute[key] >= 24 * 60) {  // no minute left for this caller today
        call.name = "Once " + std::to_string(node) + "-" + std::to_string(i);
      }
      call.minuteOfDay = nextMinute[UpperCase(call.name)]++;
      call.from = "City " + std::to_string(random() % 50);
      call.minutes = 1 + static_cast<int>(random() % 20);
      call.messages = static_cast<int>(random() % 3);
      call.uploads = static_cast<int>(random() % 2);
      call.downloads = static_cast<int>(random() % 3);
      call.carrierLost = random() % 5 == 0;
      call.newUser = random() % 7 == 0;
      calls.push_back(call);

      if (call.name == kExcluded) {
        ++plan.excludedCalls;
        continue;
      }
      Expected& expected = plan.callers[UpperCase(call.name)];
      ++expected.calls;
      expected.minutes += call.minutes;
      expected.messages += call.messages;
      expected.uploads += call.uploads;
      expected.downloads += call.downloads;
      if (call.carrierLost) expected.carrierDropped = 1;
      if (call.newUser) expected.newUser = 1;
      expected.names.insert(FitText(call.name, 21));
      const bool lookedUp = board == Board::Pcboard && UpperCase(call.name) == kLookedUp;
      expected.last.insert({StoredTime(board, call.minuteOfDay),
                            lookedUp ? FitText(kUserFileCity, 21) : StoredFrom(call)});
    }
  }
  return plan;
}

// A caller of the board: keeps opening the bulletin until told to stop, and notes every one it
// saw that was not whole, and whether the number of rows ever went down.
class BulletinReader {
 public:
  BulletinReader(std::filesystem::path path, Board board)
      : path_(std::move(path)), board_(board), thread_([this] { Read(); }) {}
  ~BulletinReader() { Stop(); }

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int reads() const { return reads_; }
  const std::vector<std::string>& broken() const { return broken_; }
  bool rowsWentDown() const { return rowsWentDown_; }

 private:
  void Read() {
    std::size_t rows = 0;
    while (!stop_) {
      std::ifstream in(path_, std::ios::binary);
      if (!in) {
        std::this_thread::yield();
        continue;
      }
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      ++reads_;
      if (!IsWholeBulletin(bytes, board_)) {
        if (broken_.size() < 3) broken_.push_back(bytes);
        continue;
      }
      // Each bulletin is written from the database under its lock: a later one never lists
      // fewer callers.
      if (BulletinRows(bytes) < rows) rowsWentDown_ = true;
      rows = BulletinRows(bytes);
    }
  }

  std::filesystem::path path_;
  Board board_;
  std::atomic<bool> stop_{false};
  int reads_ = 0;
  std::vector<std::string> broken_;
  bool rowsWentDown_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

// What went wrong in one node's runs, reported by the test's own thread, and the runs killed.
struct NodeResult {
  std::vector<std::string> failures;
  int missed = 0;
  std::set<pid_t> killed;
};

// Whether the board's logoff batch runs the program after every call, or a third of the runs
// never come or die on the way (killed at a random moment): the next run on the log makes them
// good, and each node's first and last calls get runs of their own, so every call is counted in
// the end.
enum class Runs { AfterEveryCall, ThirdMissedOrKilled };

void RunNode(Board board, const TempDir& home, int node, const std::vector<BoardCall>& calls,
             Runs runs, NodeResult& result) {
  const std::filesystem::path log = LogFile(board, home.path(), node);
  WriteFile(log, LogStart(board));
  std::mt19937 random(static_cast<unsigned>(node) * 7919u);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const BoardCall& call = calls[i];
    {
      std::ofstream out(log, std::ios::binary | std::ios::app);
      out << CallLines(board, call, node);
    }
    const std::vector<std::string> arguments = {home.path().string(),
                                                LogArgument(board, home.path(), node)};
    // A log's first run records where its count starts (before it a log has no position, and a
    // run counts its last call only); its last call's run makes the missed ones good.
    const bool ownRun = runs == Runs::AfterEveryCall || i == 0 || i + 1 == calls.size();
    const unsigned fate = ownRun ? 2 : random() % 6;
    if (fate == 0) {  // the run never comes
      ++result.missed;
      continue;
    }
    if (fate == 1) {
      Child child(TALLYDAY_BINARY, arguments);
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
      child.Kill();
      const ChildEnd end = child.Finish();
      if (end.signal != 0) result.killed.insert(child.pid());
      continue;
    }
    const ChildEnd end = RunChild(TALLYDAY_BINARY, arguments);
    const bool excluded = call.name == kExcluded;
    const std::string last = excluded ? "Excluding " + kExcluded : "Done.  Exiting TallyDay...";
    if (end.status != 0 || end.output.find(last) == std::string::npos ||
        end.output.find("Error:") != std::string::npos) {
      result.failures.push_back("node " + std::to_string(node) + ", call of " + call.name +
                                ": status " + std::to_string(end.status) + ", output:\n" +
                                end.output);
    }
  }
}

// The day before today on this machine's clock, as TALLYDAY.DAT writes it.
std::string YesterdayLong() {
  const std::time_t yesterday = std::time(nullptr) - 24 * 60 * 60;
  std::tm t{};
  localtime_r(&yesterday, &t);
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return text;
}

enum class History { Off, On };

class StressTest : public ::testing::TestWithParam<std::tuple<Board, History, Runs>> {};

TEST_P(StressTest, NodesSharingOneHomeLoseNoCallAndShowNoHalfBulletin) {
  const Board board = std::get<0>(GetParam());
  const bool history = std::get<1>(GetParam()) == History::On;
  const Runs runs = std::get<2>(GetParam());
  const int nodes = SizeFromEnvironment("TALLYDAY_STRESS_NODES", 16);
  const int callsPerNode = SizeFromEnvironment("TALLYDAY_STRESS_CALLS", 40);
  const std::string day = TodayLong();
  TempDir home;
  const std::filesystem::path bulletin = home.path() / "WHOTODAY";
  home.Write("TALLYDAY.CFG", ConfigText(board, bulletin.string(), home.File("USERS")));
  home.Write("TALLYDAY.USR", "EXCLUDED CALLER\r\n");
  std::string users = FitText("Somebody Else", 25) + FitText("Elsewhere", 24);
  users.resize(400, ' ');
  std::string lookedUp = FitText(kLookedUp, 25) + FitText(kUserFileCity, 24);
  lookedUp.resize(400, ' ');
  home.Write("USERS", users + lookedUp);
  const Plan plan = MakePlan(board, nodes, callsPerNode);
  // An older day already kept, and yesterday's callers still in the database.
  const std::string older = HistoryHeaderBytes("01-01-2003", 1) +
                            EncodeCallerRecord({.name = "OLDER CALLER", .calls = 4});
  std::string yesterday;
  int yesterdayCalls = 0;
  if (history) {
    for (int i = 0; i < 5; ++i) {
      yesterday += EncodeCallerRecord(
          {.name = "Yesterday " + std::to_string(i), .calls = static_cast<std::int16_t>(i + 1)});
      yesterdayCalls += i + 1;
    }
    home.Write("TALLYDAY.HST", older);
    home.Write("TALLYDAY.DAT", HeaderBytes(YesterdayLong()) + yesterday);
  }

  const auto start = std::chrono::steady_clock::now();
  std::vector<NodeResult> results(static_cast<std::size_t>(nodes));
  {
    BulletinReader reader(bulletin, board);
    std::vector<std::thread> threads;
    for (int node = 1; node <= nodes; ++node) {
      threads.emplace_back(RunNode, board, std::cref(home), node,
                           std::cref(plan.nodes[static_cast<std::size_t>(node - 1)]), runs,
                           std::ref(results[static_cast<std::size_t>(node - 1)]));
    }
    for (std::thread& thread : threads) thread.join();
    reader.Stop();
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d nodes x %d calls: %d runs in %.1f s; the reader opened %d bulletins\n", nodes,
                callsPerNode, nodes * callsPerNode, seconds, reader.reads());
    if (TodayLong() != day) GTEST_SKIP() << "the day changed during the run";
    EXPECT_TRUE(reader.broken().empty())
        << reader.broken().size() << " half bulletins, the first:\n"
        << (reader.broken().empty() ? "" : reader.broken().front());
    EXPECT_FALSE(reader.rowsWentDown()) << "a later bulletin listed fewer callers";
    EXPECT_GT(reader.reads(), 0);
  }
  for (const NodeResult& result : results) {
    for (const std::string& failure : result.failures) ADD_FAILURE() << failure;
  }

  const std::vector<CallerRecord> callers = ReadDatabase(home.path() / "TALLYDAY.DAT");
  std::map<std::string, CallerRecord> byName;
  for (const CallerRecord& record : callers) {
    EXPECT_TRUE(byName.emplace(UpperCase(record.name), record).second)
        << "two records for " << record.name;
  }
  EXPECT_EQ(callers.size(), plan.callers.size());
  int totalCalls = 0;
  for (const auto& [key, expected] : plan.callers) {
    SCOPED_TRACE(key);
    totalCalls += expected.calls;
    const auto found = byName.find(FitText(key, 21));
    if (found == byName.end()) {
      ADD_FAILURE() << "caller missing";
      continue;
    }
    const CallerRecord& r = found->second;
    EXPECT_EQ(r.calls, expected.calls);
    EXPECT_EQ(r.minutes, expected.minutes);
    EXPECT_EQ(r.messages, expected.messages);
    EXPECT_EQ(r.uploads, expected.uploads);
    EXPECT_EQ(r.downloads, expected.downloads);
    EXPECT_EQ(r.carrierDropped, expected.carrierDropped);
    EXPECT_EQ(r.newUser, expected.newUser);
    EXPECT_EQ(r.baud, 2400);
    EXPECT_TRUE(expected.names.contains(r.name)) << r.name;
    EXPECT_TRUE(expected.last.contains({r.timeOfCall, r.from})) << r.timeOfCall << r.from;
  }
  EXPECT_FALSE(byName.contains(FitText(UpperCase(kExcluded), 21)));

  const std::string last = ReadFile(bulletin);
  EXPECT_TRUE(IsWholeBulletin(last, board));
  EXPECT_EQ(BulletinRows(last), callers.size());
  const std::string calls = board == Board::Pcboard ? "Calls: @X0E" : "Calls: @0E@";
  const std::size_t at = last.find(calls);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(std::atoi(last.c_str() + at + calls.size()), totalCalls);
  if (history) {
    // Kept once, whichever node met the day change first; the older day stays as it was.
    const std::string kept = home.Read("TALLYDAY.HST");
    EXPECT_EQ(kept, older + HistoryHeaderBytes(YesterdayLong(), 5) + yesterday);
    int keptCalls = 0;
    const HistoryLayout layout = ScanHistory(kept);
    for (const HistoryBlock& block : layout.blocks) {
      const std::string_view records = BlockRecords(kept, block);
      for (std::size_t at = 0; at < records.size(); at += kRecordSize) {
        keptCalls += DecodeCallerRecord(records.substr(at, kRecordSize)).calls;
      }
    }
    int todayCalls = 0;
    for (const CallerRecord& record : callers) todayCalls += record.calls;
    EXPECT_EQ(keptCalls + todayCalls, 4 + yesterdayCalls + totalCalls);
  } else {
    EXPECT_FALSE(home.Exists("TALLYDAY.HST"));
  }
  EXPECT_FALSE(home.Exists("ERROR.LOG")) << home.Read("ERROR.LOG");
  // A killed run may leave its replacements behind ("<name>.<pid>-<n>.TMP"); no other run does.
  std::set<pid_t> killed;
  int missed = 0;
  for (const NodeResult& result : results) {
    killed.insert(result.killed.begin(), result.killed.end());
    missed += result.missed;
  }
  if (runs == Runs::ThirdMissedOrKilled) {
    std::printf("%d runs never came, %zu were killed\n", missed, killed.size());
  }
  for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
    if (entry.path().extension() != ".TMP") continue;
    const std::string stem = entry.path().stem().string();
    const pid_t pid = std::atoi(stem.c_str() + stem.rfind('.') + 1);
    EXPECT_TRUE(killed.contains(pid)) << entry.path() << " left behind";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, StressTest,
    ::testing::Combine(::testing::Values(Board::Pcboard, Board::Wildcat),
                       ::testing::Values(History::Off, History::On),
                       ::testing::Values(Runs::AfterEveryCall, Runs::ThirdMissedOrKilled)),
    [](const auto& info) {
      return std::string(BoardName(std::get<0>(info.param))) +
             (std::get<1>(info.param) == History::On ? "WithHistory" : "") +
             (std::get<2>(info.param) == Runs::ThirdMissedOrKilled ? "ThirdOfRunsMissed" : "");
    });

}  // namespace
}  // namespace tally::test
