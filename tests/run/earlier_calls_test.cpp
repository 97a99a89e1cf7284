// Whole runs of both boards where the board's logoff batch did not run after every call: a run
// that never came, one that failed, one repeated, one that found its log cleared or replaced. The
// next run on the log counts every call the log gained since the last one counted, exactly once,
// each as its own run would have counted it, and says how many. What the runs leave on disk is
// compared with what a board that ran after every call leaves.

#include "run/earlier_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/upper_case.h"
#include "daily/caller_record.h"
#include "daily/daily_database.h"
#include "daily/history.h"
#include "daily/log_positions.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "run/read_config.h"
#include "run/run.h"
#include "support/board_colors.h"
#include "support/byte_diff.h"
#include "support/daily_fixture.h"
#include "support/expected_bulletin.h"
#include "support/fixed_clock.h"
#include "support/log_builders.h"
#include "support/screen_model.h"
#include "support/temp_dir.h"
#include "support/wildcat_builders.h"

namespace tally {
namespace {

using test::Board;
using test::SameBytes;

const std::string kReadingLog = " Reading CallerLog Information...";
const std::string kAnalyzing = " Analyzing CallerLog...";
const std::string kUserFile = " Reading PCBoard's UserFile...";
const std::string kNoOne = " No one has Called Today...";
const std::string kReadingDatabase = " Reading TallyDay DataBase...";
const std::string kSearching = " Searching/Adding UserInfo to the DataBase...";
const std::string kCreating = " Creating \"Who Called Today...\"";
const std::string kDone = " Done.  Exiting TallyDay...";

std::string Counting(int calls) {
  return " Counting " + std::to_string(calls) + " earlier Call" + (calls == 1 ? "" : "s") +
         " from the CallerLog...";
}

// One call, as either board logs it: it ends at `end` on day `day` of December 2026, after
// `minutes` minutes and `downloads` downloads.
struct Call {
  std::string name{};
  int day = 22;
  std::string end;  // "09:20"
  int minutes = 10;
  int downloads = 0;
  std::string start{};  // "23:50" the day before; on the hour of `end` when empty
};

// What TALLYDAY.DAT must hold of a caller.
struct Expected {
  std::string name{};
  int calls;
  int minutes;
  int downloads;
  std::string last;  // the end of the caller's latest call, "09:20"
};

std::string TwoDigits(int value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

class EarlierCallsTest : public ::testing::TestWithParam<Board> {
 protected:
  EarlierCallsTest() {
    std::vector<std::string> config = {"The Night Watch", pcboard() ? "PCBOARD" : "Wildcat",
                                       dir_.File("WHOTODAY"), dir_.File("USERS")};
    for (const std::string& line : test::ColorLines(test::ColorsOf(board()))) {
      config.push_back(line);
    }
    dir_.Write("TALLYDAY.CFG", test::Joined(config));
    dir_.Write("TALLYDAY.USR", "Sysop Dan\r\n");
    dir_.Write("USERS", "");
    for (int node = 1; node <= 2; ++node) logs_[node] = pcboard() ? "" : "Activity log\r\n";
  }

  Board board() const { return GetParam(); }
  bool pcboard() const { return board() == Board::Pcboard; }
  // The home folder as the run names it: upper-cased where the command line is.
  std::string Home() const {
    const std::string home = dir_.path().string();
    return platform::CommandLineIsUpperCased() ? UpperCase(home) : home;
  }
  std::string LogName(int node) const {
    return pcboard() ? "CALLER" + std::to_string(node) : "ACTIVITY.00" + std::to_string(node);
  }
  // As the board's batch names it: the Wildcat extension without its zeros.
  std::string LogArgument(int node) const {
    return dir_.File(pcboard() ? LogName(node) : "ACTIVITY." + std::to_string(node));
  }

  // The lines `call` adds to the log of `node`.
  std::string Lines(const Call& call, int node) const {
    const std::string start =
        call.start.empty() ? TwoDigits(std::stoi(call.end.substr(0, 2))) + ":00" : call.start;
    const int startDay = call.start.empty() ? call.day : call.day - 1;
    if (pcboard()) {
      const std::string date = "12-" + TwoDigits(call.day) + "-26";
      std::vector<std::string> lines = {
          test::CallerLine(UpperCase(call.name) + " (2400) (Q) DALLAS, TX", "",
                           "12-" + TwoDigits(startDay) + "-26", start)};
      for (int i = 0; i < call.downloads; ++i) lines.push_back("(D) FILE" + std::to_string(i));
      lines.push_back(test::DateLine(date, call.end, "Caller logged off"));
      lines.push_back("MINUTES USED: " + std::to_string(call.minutes));
      lines.push_back(test::SeparatorLine());
      return test::CallerLog(lines);
    }
    std::vector<std::string> lines = {start + " " + call.name + " [" + std::to_string(node) +
                                      "] - Dallas, TX at 2400 on 12/" + TwoDigits(startDay) +
                                      "/26"};
    for (int i = 0; i < call.downloads; ++i) {
      lines.push_back("   * FILE [1] DOWNLOADED FILE" + std::to_string(i));
    }
    lines.push_back(call.end + " NODE " + std::to_string(node) +
                    " Logged off normally: " + std::to_string(call.minutes) + " min");
    return test::ActivityLog(lines);
  }

  // The call ends on `node`; its logoff batch runs the program, or does not.
  void CallEnds(const Call& call, int node = 1) {
    logs_[node] += Lines(call, node);
    dir_.Write(LogName(node), logs_[node]);
    At(call);
  }
  void At(const Call& call) {
    const int hour = std::stoi(call.end.substr(0, 2));
    const int minute = std::stoi(call.end.substr(3, 2));
    clock_.Set({2026, 12, call.day, hour, minute, 30});
  }
  void RunsAfter(const Call& call, int node = 1) {
    CallEnds(call, node);
    Run(node);
  }
  void Run(int node = 1) { EXPECT_EQ(RunAs(RunMode::AfterACall, node), 0); }
  int RunAs(RunMode mode, int node = 1) {
    screen_ = test::ScreenModel();
    Platform platform{clock_, screen_, files_};
    return tally::Run(dir_.path().string() + " " + LogArgument(node), platform, mode);
  }

  // The status lines of rows 9 on, and nothing below them.
  std::vector<std::string> StatusLines() const {
    std::vector<std::string> lines;
    for (int row = 9; row <= 23; ++row) {
      const std::string text = screen_.Row(row).substr(2, 77);
      if (text.find_first_not_of(' ') == std::string::npos) continue;
      EXPECT_EQ(static_cast<int>(lines.size()), row - 9) << "a gap before row " << row;
      lines.push_back(text.substr(3, text.find_last_not_of(' ') - 2));
    }
    return lines;
  }
  std::vector<std::string> Steps(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> lines = {kReadingLog, kAnalyzing};
    if (pcboard()) lines.push_back(kUserFile);
    lines.push_back(kReadingDatabase);
    lines.insert(lines.end(), extra.begin(), extra.end());
    for (const std::string& line : {kSearching, kCreating, kDone}) lines.push_back(line);
    return lines;
  }

  // TALLYDAY.DAT of the day holds exactly these callers, in this order.
  void ExpectCallers(int day, const std::vector<Expected>& callers) const {
    const std::string dat = dir_.Read("TALLYDAY.DAT");
    ASSERT_EQ(dat.size() % kRecordSize, 0u);
    EXPECT_EQ(dat.substr(1, 10), Date(day));
    ExpectRecords(std::string_view(dat).substr(std::min(dat.size(), kRecordSize)), callers);
  }
  // TALLYDAY.HST holds the day once, with exactly these callers.
  void ExpectKept(int day, const std::vector<Expected>& callers) const {
    const std::string history = dir_.Read("TALLYDAY.HST");
    const HistoryLayout layout = ScanHistory(history);
    EXPECT_TRUE(layout.skipped.empty() && !layout.torn);
    std::vector<HistoryBlock> blocks;
    for (const HistoryBlock& block : layout.blocks) {
      if (BlockDate(history, block) == Date(day)) blocks.push_back(block);
    }
    ASSERT_EQ(blocks.size(), 1u) << "the day's blocks";
    ExpectRecords(BlockRecords(history, blocks.front()), callers);
  }
  void ExpectRecords(std::string_view records, const std::vector<Expected>& callers) const {
    const std::vector<CallerRecord> found = DecodeCallerRecords(records);
    ASSERT_EQ(found.size(), callers.size());
    for (std::size_t i = 0; i < callers.size(); ++i) {
      SCOPED_TRACE(callers[i].name);
      const std::string time =
          pcboard() ? callers[i].last.substr(0, 2) + callers[i].last.substr(3) : callers[i].last;
      // A PCBoard log writes names in capitals.
      const std::string name = pcboard() ? UpperCase(callers[i].name) : callers[i].name;
      EXPECT_EQ(found[i].name, FitText(name, kNameWidth));
      EXPECT_EQ(found[i].calls, callers[i].calls);
      EXPECT_EQ(found[i].minutes, callers[i].minutes);
      EXPECT_EQ(found[i].downloads, callers[i].downloads);
      EXPECT_EQ(found[i].timeOfCall, FitText(time, kTimeWidth));
    }
  }
  // The sysop's line, the name as the log writes it.
  std::string Excluding() const {
    return std::string(" Excluding ") + (pcboard() ? "SYSOP DAN" : "Sysop Dan") +
           " from the Callers Bulletin...";
  }
  static std::string Date(int day) { return "12-" + TwoDigits(day) + "-2026"; }
  bool ShowsGreeting() const {
    return dir_.Read("WHOTODAY").find(test::kCentredGreeting) != std::string::npos;
  }

  std::string Positions() const { return dir_.Read(std::string(kPositionsName)); }

  test::TempDir dir_;
  test::FixedClock clock_{test::Dec22()};
  test::ScreenModel screen_;
  platform::SystemFiles files_{std::chrono::milliseconds(100)};
  std::map<int, std::string> logs_;
};

const Call kJohn1{.name = "John Doe", .end = "09:20", .minutes = 18, .downloads = 1};
const Call kMary{.name = "Mary Roe", .end = "10:40", .minutes = 35};
const Call kJohn2{.name = "John Doe", .end = "11:31", .minutes = 16, .downloads = 2};
const Call kKate{.name = "Kate Morris", .end = "12:25", .minutes = 25};
const Call kEllen{.name = "Ellen Parks", .end = "13:34", .minutes = 4};

TEST_P(EarlierCallsTest, TheNextRunCountsTheCallsWhoseRunsNeverCame) {
  RunsAfter(kJohn1);
  EXPECT_EQ(StatusLines(), Steps());
  // A caller who calls twice while no run comes, and another between.
  CallEnds(kMary);
  CallEnds(kJohn2);
  RunsAfter(kKate);
  EXPECT_EQ(StatusLines(), Steps({Counting(2)}));
  ExpectCallers(22, {{"John Doe", 2, 34, 3, "11:31"},
                     {"Mary Roe", 1, 35, 0, "10:40"},
                     {"Kate Morris", 1, 25, 0, "12:25"}});
  // Exactly what a board that ran after every call leaves.
  const std::string dat = dir_.Read("TALLYDAY.DAT");
  const std::string bulletin = dir_.Read("WHOTODAY");
  logs_[1].clear();
  if (!pcboard()) logs_[1] = "Activity log\r\n";
  std::filesystem::remove(dir_.File("TALLYDAY.DAT"));
  std::filesystem::remove(dir_.File(std::string(kPositionsName)));
  for (const Call& call : {kJohn1, kMary, kJohn2, kKate}) {
    RunsAfter(call);
    EXPECT_EQ(StatusLines(), Steps());
  }
  EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
  EXPECT_TRUE(SameBytes(bulletin, dir_.Read("WHOTODAY")));
}

// The board runs the program once more after the last call (or two triggers for one call): the
// run counts nothing, not even the calls it counted from the gap before, and shows the lines of a
// run without earlier calls.
TEST_P(EarlierCallsTest, ARepeatedRunCountsNothing) {
  RunsAfter(kJohn1);
  CallEnds(kMary);
  CallEnds(kJohn2);
  RunsAfter(kKate);
  const std::string dat = dir_.Read("TALLYDAY.DAT");
  const std::string bulletin = dir_.Read("WHOTODAY");
  const std::string positions = Positions();
  for (int again = 0; again < 2; ++again) {
    SCOPED_TRACE(again);
    Run();
    EXPECT_EQ(StatusLines(), Steps());
    EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
    EXPECT_TRUE(SameBytes(bulletin, dir_.Read("WHOTODAY")));
    EXPECT_TRUE(SameBytes(positions, Positions())) << "nothing moved: nothing to write";
  }
  ExpectCallers(22, {{"John Doe", 2, 34, 3, "11:31"},
                     {"Mary Roe", 1, 35, 0, "10:40"},
                     {"Kate Morris", 1, 25, 0, "12:25"}});
}

// A run that fails counts nothing and leaves the log's position where it was: once the fault is
// mended, the next run counts the failed run's call with its own.
TEST_P(EarlierCallsTest, AFailedRunIsMadeGoodByTheNextRun) {
  RunsAfter(kJohn1);
  const std::string dat = dir_.Read("TALLYDAY.DAT");
  const std::string positions = Positions();
  std::string config = dir_.Read("TALLYDAY.CFG");
  std::string message;
  if (pcboard()) {
    // The user file in a folder that is not there.
    const std::string users = dir_.File("USERS");
    config.replace(config.find(users), users.size(), dir_.File("GONE/USERS"));
    dir_.Write("TALLYDAY.CFG", config);
    message = "Path Not Found:  " + dir_.File("GONE/USERS");
  } else {
    std::filesystem::remove(dir_.File("TALLYDAY.USR"));
    message = "File " + platform::HomeFile(Home(), "TALLYDAY.USR") + " not found";
  }
  RunsAfter(kMary);
  // The error line as far as its row holds it: a long temporary folder runs it past the frame.
  // ERROR.LOG has the whole message.
  const std::vector<std::string> lines = StatusLines();
  const std::string error = " Error:  " + message;
  const auto shown = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with(" Error:");
  });
  ASSERT_NE(shown, lines.end());
  EXPECT_EQ(*shown, error.substr(0, shown->size()));
  if (shown->size() == error.size()) {
    EXPECT_EQ(shown + 1, lines.end());
  }
  EXPECT_TRUE(dir_.Read("ERROR.LOG").ends_with(message + "\r\n"));
  EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
  EXPECT_TRUE(SameBytes(positions, Positions()));

  if (pcboard()) {
    dir_.Write(
        "TALLYDAY.CFG",
        test::Joined({"The Night Watch", "PCBOARD", dir_.File("WHOTODAY"), dir_.File("USERS")}) +
            [&] {
              std::string colors;
              for (const std::string& line : test::ColorLines(test::ColorsOf(board()))) {
                colors += line + "\r\n";
              }
              return colors;
            }());
  } else {
    dir_.Write("TALLYDAY.USR", "Sysop Dan\r\n");
  }
  RunsAfter(kJohn2);
  EXPECT_EQ(StatusLines(), Steps({Counting(1)}));
  ExpectCallers(22, {{"John Doe", 2, 34, 3, "11:31"}, {"Mary Roe", 1, 35, 0, "10:40"}});
}

// The calls in the gap are each what their own runs would have made of them: the excluded caller
// and a hang-up count nothing, a call of the day before whose run never came counts in that day,
// which the history keeps with it, and the first call of today empties that day's database.
TEST_P(EarlierCallsTest, EachCallOfTheGapCountsInItsOwnDay) {
  dir_.Write("TALLYDAY.HST", "");
  const Call lateYesterday{.name = "Night Owl", .day = 21, .end = "22:10", .minutes = 40};
  RunsAfter(lateYesterday);
  CallEnds({.name = "Kate Morris", .day = 21, .end = "23:30", .minutes = 20});
  CallEnds({.name = "Sysop Dan", .end = "07:00"});
  CallEnds({.name = "John Doe", .end = "08:15", .minutes = 12});
  if (pcboard()) {
    // A caller who hung up at the login prompt: a block without a caller line.
    logs_[1] +=
        test::CallerLog({test::DateLine("12-22-26", "08:20", "Hung up"), test::SeparatorLine()});
  } else {
    logs_[1] += test::ActivityLog({"08:20 NODE 1 Hung up at login: 0 min"});
  }
  // A call from before midnight to after it is today's, as its own run would have counted it.
  CallEnds({.name = "Lee Chan", .end = "00:20", .minutes = 30, .start = "23:50"});
  RunsAfter(kMary);
  EXPECT_EQ(StatusLines(), Steps({" Adding 12-21-2026 to the History File...", Counting(3)}));
  ExpectKept(21, {{"Night Owl", 1, 40, 0, "22:10"}, {"Kate Morris", 1, 20, 0, "23:30"}});
  ExpectCallers(22, {{"John Doe", 1, 12, 0, "08:15"},
                     {"Lee Chan", 1, 30, 0, "00:20"},
                     {"Mary Roe", 1, 35, 0, "10:40"}});
}

// The call that ends just before midnight, and whose logoff batch runs the program just after it:
// the newest call is of the day before, which TALLYDAY.DAT still holds, so the call counts in that
// day. The run shows the lines of a merge and the greeting, and the next run keeps the day whole.
TEST_P(EarlierCallsTest, ACallOfTheDayBeforeFoundAfterMidnightCountsInItsDay) {
  dir_.Write("TALLYDAY.HST", "");
  RunsAfter({.name = "Night Owl", .day = 21, .end = "22:10", .minutes = 40});
  CallEnds({.name = "Kate Morris", .day = 21, .end = "23:59", .minutes = 20});
  clock_.Set({2026, 12, 22, 0, 0, 10});
  Run();
  EXPECT_EQ(StatusLines(), Steps());
  ExpectCallers(21, {{"Night Owl", 1, 40, 0, "22:10"}, {"Kate Morris", 1, 20, 0, "23:59"}});
  EXPECT_TRUE(ShowsGreeting());
  EXPECT_EQ(dir_.Read("TALLYDAY.HST"), "");
  // Once more: counted already.
  const std::string dat = dir_.Read("TALLYDAY.DAT");
  Run();
  EXPECT_EQ(StatusLines(), Steps());
  EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
  RunsAfter(kJohn1);
  EXPECT_EQ(StatusLines(), Steps({" Adding 12-21-2026 to the History File..."}));
  ExpectKept(21, {{"Night Owl", 1, 40, 0, "22:10"}, {"Kate Morris", 1, 20, 0, "23:59"}});
  ExpectCallers(22, {{"John Doe", 1, 18, 1, "09:20"}});
}

// A call of the day before whose run never came, found by the first run of the morning, or counted
// the evening before by the excluded sysop's run: either way it is in that day's block, with that
// day's other calls, and the sysop in none.
TEST_P(EarlierCallsTest, ALateCallWhoseRunNeverCameIsKeptWithItsDay) {
  for (const bool sysopCalls : {false, true}) {
    SCOPED_TRACE(sysopCalls ? "the sysop's run at 23:50" : "no run before the morning");
    for (const char* name : {"TALLYDAY.DAT", "TALLYDAY.POS", "TALLYDAY.HST"}) {
      std::filesystem::remove(dir_.File(name));
    }
    dir_.Write("TALLYDAY.HST", "");
    logs_[1] = pcboard() ? "" : "Activity log\r\n";
    RunsAfter({.name = "Night Owl", .day = 21, .end = "22:10", .minutes = 40});
    CallEnds({.name = "Kate Morris", .day = 21, .end = "23:30", .minutes = 20});
    if (sysopCalls) {
      RunsAfter({.name = "Sysop Dan", .day = 21, .end = "23:50", .minutes = 5});
      std::vector<std::string> lines = {kReadingLog, kAnalyzing, Excluding(), kReadingDatabase,
                                        Counting(1)};
      for (const std::string& line : {kSearching, kCreating, kDone}) lines.push_back(line);
      EXPECT_EQ(StatusLines(), lines);
      ExpectCallers(21, {{"Night Owl", 1, 40, 0, "22:10"}, {"Kate Morris", 1, 20, 0, "23:30"}});
    }
    RunsAfter(kJohn1);
    ExpectKept(21, {{"Night Owl", 1, 40, 0, "22:10"}, {"Kate Morris", 1, 20, 0, "23:30"}});
    ExpectCallers(22, {{"John Doe", 1, 18, 1, "09:20"}});
  }
}

// The newest call is of another day, and TALLYDAY.DAT holds no earlier day it could count in, or
// the call is not of that day, or reading it so fails: nothing is merged, and the run is what it
// was, its status line and the greeting.
TEST_P(EarlierCallsTest, ANewestCallOfAnotherDayThatIsNotTheDatabasesCountsNothing) {
  struct Row {
    const char* what;
    std::string header;  // TALLYDAY.DAT's date; empty: no file
    bool exclusionMissing = false;
    std::string caller = "Kate Morris";
  };
  for (const Row& row : {Row{"no database", ""}, Row{"a database of today", "12-22-2026"},
                         Row{"a database of a later day", "12-23-2026"},
                         Row{"a database of the day before the call's", "12-19-2026"},
                         Row{"a header that is no date", "12-32-2026"},
                         Row{"TALLYDAY.USR missing", "12-20-2026", true},
                         Row{"the caller excluded", "12-20-2026", false, "Sysop Dan"}}) {
    SCOPED_TRACE(row.what);
    for (const char* name : {"TALLYDAY.DAT", "TALLYDAY.POS"}) {
      std::filesystem::remove(dir_.File(name));
    }
    std::string dat;
    if (!row.header.empty()) {
      dat = EncodeCallerRecord({.name = "\x1A" + row.header}) +
            EncodeCallerRecord({.name = "Night Owl", .timeOfCall = "2210", .calls = 1});
      dir_.Write("TALLYDAY.DAT", dat);
    }
    if (row.exclusionMissing) std::filesystem::remove(dir_.File("TALLYDAY.USR"));
    const Call call{.name = row.caller, .day = 20, .end = "23:59", .minutes = 20};
    logs_[1] = (pcboard() ? "" : "Activity log\r\n") + Lines(call, 1);
    dir_.Write(LogName(1), logs_[1]);
    clock_.Set({2026, 12, 22, 0, 0, 10});
    Run();
    std::vector<std::string> lines = {kReadingLog, kAnalyzing};
    if (pcboard()) lines.push_back(kUserFile);
    // A file of today lists its callers, as any run that adds nothing.
    const bool ofToday = row.header == "12-22-2026";
    for (const std::string& line :
         {ofToday ? std::string(" No new Call to add Today...") : kNoOne, kCreating, kDone}) {
      lines.push_back(line);
    }
    EXPECT_EQ(StatusLines(), lines);
    EXPECT_EQ(row.header.empty() ? "" : dat,
              dir_.Exists("TALLYDAY.DAT") ? dir_.Read("TALLYDAY.DAT") : "");
    EXPECT_EQ(ShowsGreeting(), !ofToday);
    dir_.Write("TALLYDAY.USR", "Sysop Dan\r\n");
  }
}

// A late call that would overflow its caller's totals fails the run, as any merge does, after the
// lines of the merge, and changes nothing.
TEST_P(EarlierCallsTest, ALateCallThatOverflowsFailsTheRun) {
  const std::string dat = EncodeCallerRecord({.name = "\x1A"
                                                      "12-21-2026"}) +
                          EncodeCallerRecord({.name = pcboard() ? "KATE MORRIS" : "Kate Morris",
                                              .timeOfCall = "0900",
                                              .calls = 1,
                                              .minutes = 32760});
  dir_.Write("TALLYDAY.DAT", dat);
  CallEnds({.name = "Kate Morris", .day = 21, .end = "23:59", .minutes = 20});
  clock_.Set({2026, 12, 22, 0, 0, 10});
  Run();
  std::vector<std::string> lines = Steps();
  lines.resize(lines.size() - 2);
  const std::string error = " Error:  Overflow:  " + platform::HomeFile(Home(), "TALLYDAY.DAT");
  lines.push_back(error.substr(0, 77 - 3));
  std::vector<std::string> shown = StatusLines();
  shown.resize(lines.size());
  EXPECT_EQ(shown, lines);
  EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
  EXPECT_FALSE(dir_.Exists("WHOTODAY"));
}

// A PCBoard log that ended in an end-of-file mark when its position was taken, and that the board
// appended to after the mark: the gap is read on the grid of the log's end, and its call counted.
TEST_P(EarlierCallsTest, AGapAfterAnEndOfFileMarkIsReadOnTheLogsGrid) {
  if (!pcboard()) GTEST_SKIP() << "a PCBoard log's lines";
  logs_[1] = Lines(kJohn1, 1) + "\x1A";
  dir_.Write(LogName(1), logs_[1]);
  At(kJohn1);
  Run();
  CallEnds(kMary);
  RunsAfter(kJohn2);
  EXPECT_EQ(StatusLines(), Steps({Counting(1)}));
  ExpectCallers(22, {{"John Doe", 2, 34, 3, "11:31"}, {"Mary Roe", 1, 35, 0, "10:40"}});
  EXPECT_FALSE(dir_.Exists("ERROR.LOG")) << "an end-of-file mark is nothing to say";

  // Anything else in front of the gap's lines is said, and the calls after it counted.
  logs_[1] += "garbage";
  CallEnds(kKate);
  RunsAfter(kEllen);
  EXPECT_EQ(StatusLines(),
            Steps({" CallerLog Bytes that are no whole Line left out...", Counting(1)}));
  EXPECT_TRUE(dir_.Read("ERROR.LOG").ends_with(" are no whole line of the log, left out\r\n"));
  EXPECT_NE(dir_.Read("ERROR.LOG").find(": 7 bytes at byte "), std::string::npos);
}

// A TALLYDAY.DAT header that is no date, damaged by hand or by a disk, with a history kept: its
// callers are kept in the history as the day before today's, the run says so, and the day starts
// anew. Without a history the day is emptied, as ever.
TEST_P(EarlierCallsTest, ADatabaseWithoutADateKeepsItsCallersInTheHistory) {
  for (const bool history : {true, false}) {
    SCOPED_TRACE(history ? "with a history" : "without");
    for (const char* name : {"TALLYDAY.DAT", "TALLYDAY.POS", "TALLYDAY.HST", "ERROR.LOG"}) {
      std::filesystem::remove(dir_.File(name));
    }
    if (history) dir_.Write("TALLYDAY.HST", "");
    logs_[1] = pcboard() ? "" : "Activity log\r\n";
    RunsAfter(kJohn1);
    std::string dat = dir_.Read("TALLYDAY.DAT");
    dat.replace(1, 10, "xx-xx-xxxx");
    dir_.Write("TALLYDAY.DAT", dat);
    RunsAfter(kMary);
    // The hand's change leaves TALLYDAY.POS behind, which the run says too.
    const std::string other =
        " TALLYDAY.POS is not of this DataBase: counting the last Call only...";
    const std::string kept = " TallyDay DataBase without a Date: its Callers kept as 12-21-2026...";
    EXPECT_EQ(StatusLines(), history
                                 ? Steps({other, kept, " Adding 12-21-2026 to the History File..."})
                                 : Steps({other}));
    ExpectCallers(22, {{"Mary Roe", 1, 35, 0, "10:40"}});
    if (history) {
      ExpectKept(21, {{"John Doe", 1, 18, 1, "09:20"}});
      const std::string log = dir_.Read("ERROR.LOG");
      EXPECT_TRUE(log.ends_with("Error in TallyDay:  59\r\n" +
                                platform::HomeFile(Home(), "TALLYDAY.DAT") +
                                ": its header holds no date; its 1 caller kept in the history as "
                                "12-21-2026\r\n"))
          << log;
    } else {
      EXPECT_EQ(dir_.Read("ERROR.LOG").find("no date"), std::string::npos);
    }
  }
}

// The excluded caller's run, after two calls whose runs never came: the sysop is shown left out
// and not counted, and the calls before are, with the lines of a merge. A run whose only new call
// is the excluded one ends after its line and writes nothing.
TEST_P(EarlierCallsTest, TheExcludedCallersRunCountsTheCallsBeforeIt) {
  RunsAfter(kJohn1);
  CallEnds(kMary);
  CallEnds(kJohn2);
  RunsAfter({.name = "Sysop Dan", .end = "12:00"});
  std::vector<std::string> lines = {kReadingLog, kAnalyzing, Excluding(), kReadingDatabase,
                                    Counting(2)};
  for (const std::string& line : {kSearching, kCreating, kDone}) lines.push_back(line);
  EXPECT_EQ(StatusLines(), lines);
  ExpectCallers(22, {{"John Doe", 2, 34, 3, "11:31"}, {"Mary Roe", 1, 35, 0, "10:40"}});
  EXPECT_FALSE(ShowsGreeting());

  const std::string dat = dir_.Read("TALLYDAY.DAT");
  const std::string bulletin = dir_.Read("WHOTODAY");
  const std::string positions = Positions();
  RunsAfter({.name = "Sysop Dan", .end = "12:30"});
  EXPECT_EQ(StatusLines(), (std::vector<std::string>{kReadingLog, kAnalyzing, Excluding()}));
  EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
  EXPECT_TRUE(SameBytes(bulletin, dir_.Read("WHOTODAY")));
  EXPECT_TRUE(SameBytes(positions, Positions()));
  // The next caller's run counts nothing of the sysop's calls.
  RunsAfter(kKate);
  EXPECT_EQ(StatusLines(), Steps());
}

// The call that has just ended adds nothing (a caller who hung up before the board knew the name,
// a closing line alone): the calls of the day before it that no run counted are counted all the
// same, and the run shows the lines of a merge.
TEST_P(EarlierCallsTest, ARunWithNothingOfItsOwnCountsTheCallsBeforeIt) {
  RunsAfter(kJohn1);
  CallEnds(kMary);
  if (pcboard()) {
    logs_[1] +=
        test::CallerLog({test::DateLine("12-22-26", "10:50", "Hung up"), test::SeparatorLine()});
  } else {
    logs_[1] += test::ActivityLog({"10:50 NODE 1 DROPPING CARRIER: 0 min"});
  }
  dir_.Write(LogName(1), logs_[1]);
  At({.end = "10:50"});
  Run();
  EXPECT_EQ(StatusLines(), Steps({Counting(1)}));
  ExpectCallers(22, {{"John Doe", 1, 18, 1, "09:20"}, {"Mary Roe", 1, 35, 0, "10:40"}});
  // Once more: nothing of its own and nothing before it.
  const std::string dat = dir_.Read("TALLYDAY.DAT");
  Run();
  std::vector<std::string> nothing = {kReadingLog, kAnalyzing};
  if (pcboard()) nothing.push_back(kUserFile);
  for (const std::string& line : {std::string(" No new Call to add Today..."), kCreating, kDone}) {
    nothing.push_back(line);
  }
  EXPECT_EQ(StatusLines(), nothing);
  EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
}

// The sysop's utilities clear the log (a night event, a noon maintenance), rename it away, pack it
// to its latest calls or copy it away and back, and the first run after it is missed or fails:
// every call of the log after the last one counted from it is counted, once.
TEST_P(EarlierCallsTest, ALogClearedPackedOrReplacedCountsEveryCallAfterTheLastCounted) {
  enum class Change { Cleared, RenamedAway, Packed, CopiedAwayAndBack };
  struct Row {
    const char* what;
    Change change;
    bool fails;  // the first run after it fails, where it is missed otherwise
  };
  const Call kate{.name = "Kate Morris", .end = "12:25", .minutes = 25};
  for (const Row& row : {Row{"emptied at noon", Change::Cleared, false},
                         Row{"emptied at noon, the next run failing", Change::Cleared, true},
                         Row{"renamed away", Change::RenamedAway, false},
                         Row{"packed to its latest calls", Change::Packed, false},
                         Row{"packed, the next run failing", Change::Packed, true},
                         Row{"copied away and back", Change::CopiedAwayAndBack, false}}) {
    SCOPED_TRACE(row.what);
    for (const char* name : {"TALLYDAY.DAT", "TALLYDAY.POS", "WHOTODAY"}) {
      std::filesystem::remove(dir_.File(name));
    }
    const std::string head = pcboard() ? "" : "Activity log\r\n";
    logs_[1] = head;
    RunsAfter(kJohn1);
    CallEnds(kMary);
    RunsAfter(kJohn2);
    const std::string counted = logs_[1];
    switch (row.change) {
      case Change::Cleared: logs_[1] = head; break;
      case Change::RenamedAway:
        std::filesystem::rename(dir_.File(LogName(1)), dir_.File("CALLER.OLD"));
        logs_[1] = head;
        break;
      case Change::Packed: logs_[1] = head + Lines(kMary, 1) + Lines(kJohn2, 1); break;
      case Change::CopiedAwayAndBack: break;
    }
    dir_.Write(LogName(1), logs_[1]);
    if (row.fails) {
      std::filesystem::remove(dir_.File("TALLYDAY.USR"));
      RunsAfter(kate);
      const std::vector<std::string> lines = StatusLines();
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with(" Error:  File ");
      }));
      dir_.Write("TALLYDAY.USR", "Sysop Dan\r\n");
    } else {
      CallEnds(kate);
    }
    RunsAfter(kEllen);
    EXPECT_EQ(StatusLines(), Steps({Counting(1)}));
    ExpectCallers(22, {{"John Doe", 2, 34, 3, "11:31"},
                       {"Mary Roe", 1, 35, 0, "10:40"},
                       {"Kate Morris", 1, 25, 0, "12:25"},
                       {"Ellen Parks", 1, 4, 0, "13:34"}});
    // Counted on from there.
    CallEnds({.name = "Kate Morris", .end = "14:00", .minutes = 25});
    RunsAfter({.name = "Mary Roe", .end = "14:30", .minutes = 5});
    EXPECT_EQ(StatusLines(), Steps({Counting(1)}));
    ExpectCallers(22, {{"John Doe", 2, 34, 3, "11:31"},
                       {"Mary Roe", 2, 40, 0, "14:30"},
                       {"Kate Morris", 2, 50, 0, "14:00"},
                       {"Ellen Parks", 1, 4, 0, "13:34"}});
    if (row.change == Change::CopiedAwayAndBack) {
      // The log as it was counted at 11:31, copied back: every call in it is counted already.
      const std::string dat = dir_.Read("TALLYDAY.DAT");
      logs_[1] = counted;
      dir_.Write(LogName(1), logs_[1]);
      Run();
      EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
    }
  }
}

// Two calls that end in the same minute, the log cleared between them: the second is counted, the
// first not again.
TEST_P(EarlierCallsTest, TwoCallsOfOneMinuteAcrossAClearAreEachCountedOnce) {
  RunsAfter(kJohn1);
  RunsAfter({.name = "Mary Roe", .end = "09:20", .minutes = 7});
  logs_[1] = (pcboard() ? "" : "Activity log\r\n") + Lines(kJohn1, 1);
  CallEnds({.name = "Kate Morris", .end = "09:20", .minutes = 9});
  RunsAfter(kEllen);
  EXPECT_EQ(StatusLines(), Steps({Counting(1)}));
  ExpectCallers(22, {{"John Doe", 1, 18, 1, "09:20"},
                     {"Mary Roe", 1, 7, 0, "09:20"},
                     {"Kate Morris", 1, 9, 0, "09:20"},
                     {"Ellen Parks", 1, 4, 0, "13:34"}});
}

// Installed in the middle of a day: --count-today counts the calls of today already in a log with
// no position (those of the day before not), once; on a log with a position it is a run as any.
// On a database that holds callers of today it counts nothing and says why.
TEST_P(EarlierCallsTest, CountTodayCountsTheDaysCallsOfALogWithNoPosition) {
  CallEnds({.name = "Night Owl", .day = 21, .end = "22:10", .minutes = 40});
  CallEnds(kJohn1);
  CallEnds(kMary);
  CallEnds(kJohn2);
  EXPECT_EQ(RunAs(RunMode::CountToday), 0);
  EXPECT_EQ(StatusLines(), Steps({Counting(2)}));
  const std::vector<Expected> three = {{"John Doe", 2, 34, 3, "11:31"},
                                       {"Mary Roe", 1, 35, 0, "10:40"}};
  ExpectCallers(22, three);
  EXPECT_EQ(RunAs(RunMode::CountToday), 0);
  EXPECT_EQ(StatusLines(), Steps()) << "a position now: a run as any";
  ExpectCallers(22, three);
  RunsAfter(kKate);
  EXPECT_EQ(StatusLines(), Steps());

  // The database holds today's callers, the log no position: nothing counted, nothing written.
  std::filesystem::remove(dir_.File(std::string(kPositionsName)));
  const std::string dat = dir_.Read("TALLYDAY.DAT");
  const std::string bulletin = dir_.Read("WHOTODAY");
  CallEnds(kEllen);
  EXPECT_EQ(RunAs(RunMode::CountToday), kRefusedStatus);
  std::vector<std::string> lines = {kReadingLog, kAnalyzing};
  if (pcboard()) lines.push_back(kUserFile);
  lines.push_back(kReadingDatabase);
  lines.push_back(" Callers of Today in the DataBase already: nothing counted...");
  EXPECT_EQ(StatusLines(), lines);
  EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
  EXPECT_TRUE(SameBytes(bulletin, dir_.Read("WHOTODAY")));
  EXPECT_FALSE(dir_.Exists(std::string(kPositionsName)));
}

// A cut tears the merge's write of TALLYDAY.DAT, the new caller's record running over a sector's
// end: the next run redoes it from TALLYDAY.POS and keeps every log's position, so the day ends as
// on a board that ran after every call. A database changed otherwise loses only the position of
// the log whose merge it does not show.
TEST_P(EarlierCallsTest, AMergeTornByACutIsRedoneAndNoPositionIsLost) {
  for (int i = 0; i < 6; ++i) {
    RunsAfter({.name = "Caller " + std::to_string(i), .end = "08:0" + std::to_string(i)}, 2);
  }
  const std::string before = dir_.Read("TALLYDAY.DAT");
  RunsAfter(kJohn1, 1);
  const std::string after = dir_.Read("TALLYDAY.DAT");
  ASSERT_LT(before.size(), 512u);
  ASSERT_GT(after.size(), 512u);
  const std::string positions = Positions();
  CallEnds(kMary, 2);
  Run(2);
  const std::string clean = dir_.Read("TALLYDAY.DAT");

  int torn = 0;
  for (const bool firstNew : {false, true}) {
    for (const bool secondNew : {false, true}) {
      std::string state = after;
      if (!firstNew)
        std::fill(state.begin() + static_cast<long>(before.size()), state.begin() + 512, '\0');
      if (!secondNew) std::fill(state.begin() + 512, state.end(), '\0');
      if (state == after) continue;
      SCOPED_TRACE(std::to_string(firstNew) + std::to_string(secondNew));
      ++torn;
      dir_.Write("TALLYDAY.DAT", state);
      dir_.Write(std::string(kPositionsName), positions);
      Run(2);
      EXPECT_EQ(StatusLines(), Steps());
      EXPECT_TRUE(SameBytes(clean, dir_.Read("TALLYDAY.DAT")));
      const std::optional<PositionFile> now = ParsePositions(Positions());
      ASSERT_TRUE(now.has_value());
      EXPECT_EQ(now->logs.size(), 2u);
    }
  }
  EXPECT_EQ(torn, 3);

  // Changed by hand in the merge's own record: node 1's position goes, node 2's stays.
  std::string byHand = after;
  byHand[before.size() + 30] = 'x';
  dir_.Write("TALLYDAY.DAT", byHand);
  dir_.Write(std::string(kPositionsName), positions);
  Run(2);
  EXPECT_EQ(StatusLines(),
            Steps({" TALLYDAY.POS is not of this DataBase: counting the last Call only..."}));
  const std::optional<PositionFile> now = ParsePositions(Positions());
  ASSERT_TRUE(now.has_value());
  ASSERT_EQ(now->logs.size(), 1u);
  EXPECT_EQ(now->logs[0].log, UpperCase(dir_.File(LogName(2))));
}

// Two nodes on one home folder, each with its own log, each missing runs: each node's next run
// counts its own log's gap, and TALLYDAY.POS keeps both logs.
TEST_P(EarlierCallsTest, TwoNodesOnOneHomeEachMissingRuns) {
  RunsAfter(kJohn1, 1);
  RunsAfter(kMary, 2);
  CallEnds({.name = "Kate Morris", .end = "11:00", .minutes = 25}, 1);
  CallEnds({.name = "Lee Chan", .end = "11:10", .minutes = 7}, 2);
  RunsAfter(kJohn2, 2);
  EXPECT_EQ(StatusLines(), Steps({Counting(1)}));
  CallEnds({.name = "Mary Roe", .end = "12:50", .minutes = 5}, 2);
  RunsAfter(kEllen, 1);
  EXPECT_EQ(StatusLines(), Steps({Counting(1)}));
  RunsAfter({.name = "Pat Rogers", .end = "14:00", .minutes = 9}, 2);
  EXPECT_EQ(StatusLines(), Steps({Counting(1)}));
  ExpectCallers(22, {{"John Doe", 2, 34, 3, "11:31"},
                     {"Mary Roe", 2, 40, 0, "12:50"},
                     {"Lee Chan", 1, 7, 0, "11:10"},
                     {"Kate Morris", 1, 25, 0, "11:00"},
                     {"Ellen Parks", 1, 4, 0, "13:34"},
                     {"Pat Rogers", 1, 9, 0, "14:00"}});
  const std::optional<PositionFile> positions = ParsePositions(Positions());
  ASSERT_TRUE(positions.has_value());
  ASSERT_EQ(positions->logs.size(), 2u);
  // Named as the run names it: the Wildcat log's extension widened.
  EXPECT_EQ(positions->logs[0].log, UpperCase(dir_.File(LogName(2))));
  EXPECT_EQ(positions->logs[1].log, UpperCase(dir_.File(LogName(1))));
  EXPECT_EQ(positions->logs[0].end, static_cast<std::int64_t>(logs_[2].size()));
  EXPECT_EQ(positions->logs[1].end, static_cast<std::int64_t>(logs_[1].size()));
}

// A TALLYDAY.POS that is damaged, not one of the program's, or left beside a TALLYDAY.DAT that
// something else has changed, is no position for any log: the run says so, leaves an ERROR.LOG
// record, counts its last call only, and writes the file anew, from which the next run counts.
TEST_P(EarlierCallsTest, AnUnusablePositionFileIsNoPositionAndIsWrittenAnew) {
  const std::string damaged = " Damaged TALLYDAY.POS: counting the last Call only...";
  const std::string other = " TALLYDAY.POS is not of this DataBase: counting the last Call only...";
  struct Row {
    const char* what;
    std::string (*damage)(std::string positions);
    bool databaseChanged;  // TALLYDAY.DAT changed by hand instead
  };
  const Row rows[] = {
      {"empty", [](std::string) { return std::string(); }, false},
      {"cut in the middle of a line", [](std::string p) { return p.substr(0, p.size() / 2); },
       false},
      {"without its last line end", [](std::string p) { return p.substr(0, p.size() - 2); }, false},
      {"another program's file",
       [](std::string) { return std::string("[positions]\r\nnode1=4096\r\n"); }, false},
      {"a newer version", [](std::string p) { return p.replace(19, 1, "3"); }, false},
      {"a hexadecimal digit in capitals",
       [](std::string p) {
         const std::size_t at = p.find_first_of("abcdef", p.find("\r\nlog ") + 8);
         p[at] = static_cast<char>(p[at] - 'a' + 'A');
         return p;
       },
       false},
      {"a position of 0", [](std::string p) { return p.replace(p.find("\r\nlog ") + 6, 1, "0"); },
       false},
      {"bytes of another length than the position asks",
       [](std::string p) { return p.insert(p.find(' ', p.find("\r\nlog ") + 6) + 1, "00"); },
       false},
      {"NUL bytes", [](std::string p) { return std::string(p.size(), '\0'); }, false},
      {"TALLYDAY.DAT changed by hand", [](std::string p) { return p; }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const char* name : {"TALLYDAY.DAT", "TALLYDAY.POS", "ERROR.LOG"}) {
      std::filesystem::remove(dir_.File(name));
    }
    logs_[1] = pcboard() ? "" : "Activity log\r\n";
    RunsAfter(kJohn1);
    CallEnds(kMary);
    dir_.Write("TALLYDAY.POS", row.damage(Positions()));
    if (row.databaseChanged) {
      std::string dat = dir_.Read("TALLYDAY.DAT");
      dat[kRecordSize + kCountsOffset + 2] = 99;  // John Doe's minutes
      dir_.Write("TALLYDAY.DAT", dat);
    }
    RunsAfter(kJohn2);
    EXPECT_EQ(StatusLines(), Steps({row.databaseChanged ? other : damaged}));
    const std::string path = platform::HomeFile(Home(), "TALLYDAY.POS");
    const std::string log = dir_.Read("ERROR.LOG");
    EXPECT_EQ(
        log.substr(log.find("\r\n") + 2),
        "12-22-2026 11:31:30  Error in TallyDay:  59\r\n" + path + ": " +
            (row.databaseChanged ? "does not fit TALLYDAY.DAT" : "not as the program writes it") +
            ", read as no position\r\n");
    ExpectCallers(22, {{"John Doe", 2, row.databaseChanged ? 115 : 34, 3, "11:31"}});
    EXPECT_TRUE(IsWellFormedPositions(Positions()));

    std::filesystem::remove(dir_.File("ERROR.LOG"));
    CallEnds(kKate);
    RunsAfter(kEllen);
    EXPECT_EQ(StatusLines(), Steps({Counting(1)}));
    EXPECT_FALSE(dir_.Exists("ERROR.LOG"));
  }
}

// A position far back in a log that has grown by more than kMostEarlierBytes since: only the calls
// that end in its last kMostEarlierBytes are looked at, and the run says so. Here on the first
// call of a new day, with a history: the run shows every line it can.
TEST_P(EarlierCallsTest, OnlyTheLogsLastMegabyteIsReadForEarlierCalls) {
  dir_.Write("TALLYDAY.HST", "");
  RunsAfter({.name = "Night Owl", .day = 21, .end = "22:10", .minutes = 40});
  const std::size_t counted = logs_[1].size();
  CallEnds({.name = "Early Bird", .end = "06:00", .minutes = 3});
  // Lines of no call, as a node that logs its idle hours writes them.
  std::string idle;
  while (idle.size() <= static_cast<std::size_t>(kMostEarlierBytes)) {
    idle +=
        pcboard() ? test::PcboardLine("NODE 1 WAITING FOR A CALLER") : "Waiting for a caller\r\n";
  }
  logs_[1] += idle;
  CallEnds(kJohn1);
  RunsAfter(kMary);
  ASSERT_GT(logs_[1].size() - counted, static_cast<std::size_t>(kMostEarlierBytes));
  EXPECT_EQ(StatusLines(), Steps({" Over 1 MB of new CallerLog: older Calls left out...",
                                  " Adding 12-21-2026 to the History File...", Counting(1)}));
  ExpectCallers(22, {{"John Doe", 1, 18, 1, "09:20"}, {"Mary Roe", 1, 35, 0, "10:40"}});
}

// The edge of that megabyte: a call whose last line is the first one the run reads is counted,
// though it began before.
TEST_P(EarlierCallsTest, ACallThatEndsJustInsideTheLastMegabyteIsCounted) {
  RunsAfter({.name = "Night Owl", .end = "01:10", .minutes = 40});
  const std::string idleLine =
      pcboard() ? test::PcboardLine("NODE 1 WAITING FOR A CALLER") : "Waiting for a caller\r\n";
  for (int i = 0; i < 100; ++i) logs_[1] += idleLine;
  const Call early{.name = "Early Bird", .end = "06:00", .minutes = 3};
  CallEnds(early);
  // Where the line that ends its call starts: PCBoard's separator, Wildcat's closing line.
  const std::string lines = Lines(early, 1);
  const std::size_t lastLine =
      logs_[1].size() - (lines.size() - lines.rfind('\n', lines.size() - 3) - 1);
  const std::size_t most = static_cast<std::size_t>(kMostEarlierBytes);
  const std::size_t mary = Lines(kMary, 1).size();
  while (logs_[1].size() + idleLine.size() + mary - lastLine <= most) logs_[1] += idleLine;
  RunsAfter(kMary);
  // The megabyte starts at that line, or inside the idle line before it.
  const std::size_t windowStart = logs_[1].size() - most;
  ASSERT_LT(lastLine - windowStart, idleLine.size());
  EXPECT_EQ(StatusLines(),
            Steps({" Over 1 MB of new CallerLog: older Calls left out...", Counting(1)}));
  ExpectCallers(22, {{"Night Owl", 1, 40, 0, "01:10"},
                     {"Early Bird", 1, 3, 0, "06:00"},
                     {"Mary Roe", 1, 35, 0, "10:40"}});
}

// Two runs on one log at once (a trigger that fired twice): the later one read the log before
// the earlier one's call was appended, and gets the lock after a run that counted further. Its own
// call lies behind the position now: counted already, even where that caller has called again
// since, and the position stays.
TEST_P(EarlierCallsTest, ARunThatReadTheLogBeforeAnotherRunCountedFurtherCountsNothing) {
  RunsAfter(kJohn1);
  const std::int64_t early = static_cast<std::int64_t>(logs_[1].size());
  RunsAfter({.name = "John Doe", .end = "10:40", .minutes = 35});
  const std::string dat = dir_.Read("TALLYDAY.DAT");
  const std::string positions = Positions();

  // The late run, as it stood when its analyser had read the log up to John's first call.
  Platform platform{clock_, screen_, files_};
  RunState late(platform);
  late.homeDir = Home();
  late.logPath = dir_.File(LogName(1));
  late.config = ReadConfig(late);
  late.logEnd = early;
  late.session = {.name = pcboard() ? "JOHN DOE" : "John Doe",
                  .nameKey = FitText("JOHN DOE", kNameWidth),
                  .from = pcboard() ? "DALLAS, TX" : "Dallas, TX",
                  .timeOfCall = pcboard() ? "0920" : "09:20",
                  .baud = 2400,
                  .minutes = 18,
                  .downloads = 1,
                  .sessionFound = true};
  OpenDailyDatabase(late);
  const DatedSession own{late.session};
  const EarlierCalls earlier = FindEarlierCalls(late, &own);
  EXPECT_TRUE(earlier.sessions.empty());
  MergeDailyDatabase(late, earlier.sessions, &own, &earlier.positions);
  late.database.reset();
  EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
  EXPECT_TRUE(SameBytes(positions, Positions()));
}

INSTANTIATE_TEST_SUITE_P(Boards, EarlierCallsTest,
                         ::testing::Values(Board::Pcboard, Board::Wildcat), [](const auto& info) {
                           return info.param == Board::Pcboard ? "Pcboard" : "Wildcat";
                         });

}  // namespace
}  // namespace tally
