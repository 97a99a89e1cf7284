// Runs of the built program killed with SIGKILL at random moments, on several nodes at once: the
// database stays readable and holds every call whose run showed its last status line (and no
// call twice), the bulletin is always a whole one, old or new, and the replacements of the
// bulletin and of TALLYDAY.POS that killed runs leave behind are the only strays, which a later
// run that makes the same file removes once they are old. TALLYDAY_CRASH_RUNS sets the runs per
// node (60 when unset).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "binary/child_posix.h"
#include "binary/sample_board.h"
#include "common/upper_case.h"
#include "support/temp_dir.h"

namespace tally::test {
namespace {

constexpr int kNodes = 4;

struct Attempt {
  std::string caller;  // upper-cased
  bool finished = false;
  pid_t pid = 0;
};

struct NodeLog {
  std::vector<Attempt> attempts;
  std::vector<std::string> failures;
};

class CrashTest : public ::testing::TestWithParam<Board> {
 protected:
  void SetUp() override {
    home_.Write("TALLYDAY.CFG", ConfigText(board(), bulletin().string(), home_.File("USERS")));
    home_.Write("TALLYDAY.USR", "");
    for (int node = 1; node <= kNodes; ++node) WriteFile(Log(node), LogStart(board()));
  }

  Board board() const { return GetParam(); }
  std::filesystem::path bulletin() const { return home_.path() / "WHOTODAY"; }
  std::filesystem::path Log(int node) const { return LogFile(board(), home_.path(), node); }

  // Appends `call` to the node's log and starts the program for it.
  std::unique_ptr<Child> Start(int node, const BoardCall& call) {
    std::ofstream(Log(node), std::ios::binary | std::ios::app) << CallLines(board(), call, node);
    return std::make_unique<Child>(
        TALLYDAY_BINARY,
        std::vector<std::string>{home_.path().string(), LogArgument(board(), home_.path(), node)});
  }

  // The replacements of the bulletin and of TALLYDAY.POS that are still there, by the process id
  // in their names.
  // The replacements left in the home folder, by the pid of their run: of the bulletin, or also
  // of TALLYDAY.POS (which a run makes anew only rarely, and so removes the old ones only then).
  std::set<pid_t> Leftovers(bool positions = true) const {
    std::set<pid_t> pids;
    for (const auto& entry : std::filesystem::directory_iterator(home_.path())) {
      const std::string name = entry.path().filename().string();
      for (const std::string target : {"WHOTODAY.", "TALLYDAY.POS."}) {
        if (!positions && target == "TALLYDAY.POS.") continue;
        if (name.starts_with(target) && name.ends_with(".TMP")) {
          pids.insert(std::atoi(name.c_str() + target.size()));
        }
      }
    }
    return pids;
  }

  TempDir home_;
};

TEST_P(CrashTest, KilledRunsLoseNoFinishedCallAndLeaveWholeFiles) {
  const char* size = std::getenv("TALLYDAY_CRASH_RUNS");
  const int runsPerNode = size != nullptr && std::atoi(size) > 0 ? std::atoi(size) : 60;
  const std::string day = TodayLong();

  // A first call, not killed, sets up the day; its length sets how long the others may run.
  const auto start = std::chrono::steady_clock::now();
  ChildEnd first = Start(1, {.name = "First Caller", .from = "Here", .minuteOfDay = 1})->Finish();
  const auto runTime = std::chrono::steady_clock::now() - start;
  ASSERT_NE(first.output.find("Done.  Exiting TallyDay..."), std::string::npos) << first.output;
  const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(runTime * 4);

  std::vector<NodeLog> logs(kNodes);
  std::vector<std::thread> threads;
  for (int node = 1; node <= kNodes; ++node) {
    threads.emplace_back([&, node] {
      NodeLog& log = logs[static_cast<std::size_t>(node - 1)];
      std::mt19937 random(static_cast<unsigned>(node));
      std::map<std::string, int> nextMinute;
      for (int i = 0; i < runsPerNode; ++i) {
        // Every other call is a caller's only one; the rest are three regulars of the node.
        const std::string name =
            i % 2 == 0 ? "Node " + std::to_string(node) + " Once " + std::to_string(i)
                       : "Node " + std::to_string(node) + " Regular " + std::to_string(i % 3);
        const BoardCall call{
            .name = name, .from = "Somewhere", .minuteOfDay = 4 + nextMinute[name]++};
        auto child = Start(node, call);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (longest.count() + 1)));
        child->Kill();
        const ChildEnd end = child->Finish();
        const bool finished = end.output.find("Done.  Exiting TallyDay...") != std::string::npos;
        log.attempts.push_back({UpperCase(name), finished, child->pid()});
        if (end.output.find("Error:") != std::string::npos || (!finished && end.signal == 0)) {
          log.failures.push_back("run for " + name + " ended without its last line:\n" +
                                 end.output);
        }
        std::ifstream in(bulletin(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        if (!IsWholeBulletin(bytes, board())) {
          log.failures.push_back("half a bulletin after the run for " + name + ":\n" + bytes);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  if (TodayLong() != day) GTEST_SKIP() << "the day changed during the run";

  std::map<std::string, int> finished;
  std::map<std::string, int> attempted;
  std::set<pid_t> killed;
  int finishedRuns = 0;
  for (const NodeLog& log : logs) {
    for (const std::string& failure : log.failures) ADD_FAILURE() << failure;
    for (const Attempt& attempt : log.attempts) {
      ++attempted[attempt.caller];
      if (attempt.finished) {
        ++finished[attempt.caller];
        ++finishedRuns;
      } else {
        killed.insert(attempt.pid);
      }
    }
  }
  std::printf("%d runs: %d finished, %zu killed before their last line\n", kNodes * runsPerNode,
              finishedRuns, killed.size());

  // The bulletin is the last one a run put in place, whole.
  const std::string last = ReadFile(bulletin());
  EXPECT_TRUE(IsWholeBulletin(last, board()));

  // Strays are only the replacements of killed runs; once they are old, a run removes them.
  const std::set<pid_t> leftovers = Leftovers();
  std::printf("%zu replacements left by killed runs\n", leftovers.size());
  for (const pid_t pid : leftovers) EXPECT_TRUE(killed.contains(pid)) << pid;
  for (const auto& entry : std::filesystem::directory_iterator(home_.path())) {
    if (entry.path().extension() != ".TMP") continue;
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(entry.path(), anHourAgo);
  }
  // A run that ends normally comes last, as on a board; a record that a run killed in the
  // middle of a write left short at the end is gone after it.
  const ChildEnd after =
      Start(1, {.name = "Last Caller", .from = "Here", .minuteOfDay = 3})->Finish();
  EXPECT_NE(after.output.find("Done.  Exiting TallyDay..."), std::string::npos) << after.output;
  // TALLYDAY.POS is rewritten in place after its first run, so its strays wait for the next run
  // that makes it anew; the bulletin's go now.
  EXPECT_TRUE(Leftovers(false).empty());
  ++attempted["LAST CALLER"];
  ++finished["LAST CALLER"];

  // Every finished call is there, and no call was counted twice: each call lasted one minute.
  const std::vector<CallerRecord> callers = ReadDatabase(home_.path() / "TALLYDAY.DAT");
  std::map<std::string, CallerRecord> byName;
  for (const CallerRecord& record : callers) {
    EXPECT_TRUE(byName.emplace(UpperCase(record.name), record).second) << record.name;
    EXPECT_EQ(record.minutes, record.calls) << record.name;
  }
  for (const auto& [caller, count] : attempted) {
    SCOPED_TRACE(caller);
    const auto found = byName.find(FitText(caller, 21));
    const int calls = found == byName.end() ? 0 : found->second.calls;
    EXPECT_GE(calls, finished[caller]);
    EXPECT_LE(calls, count);
  }
  EXPECT_TRUE(byName.contains(FitText("FIRST CALLER", 21)));
  EXPECT_LE(BulletinRows(last), callers.size() - 1);
  EXPECT_EQ(BulletinRows(ReadFile(bulletin())), callers.size());
}

INSTANTIATE_TEST_SUITE_P(Boards, CrashTest, ::testing::Values(Board::Pcboard, Board::Wildcat),
                         [](const auto& info) { return BoardName(info.param); });

}  // namespace
}  // namespace tally::test
