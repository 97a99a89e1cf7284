// Calls that real boards make in a day, each run through the built program on today's date as the
// board's logoff batch runs it: a Wildcat call over midnight, a Wildcat closing line with no call
// before it, a Wildcat log whose first line opens its only call, a father and son whose names agree
// in 21 characters, a new PCBoard user the user file does not know, an aborted download beside a
// completed one, and a configuration a line short. What the runs show and leave is checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "binary/child_posix.h"
#include "binary/sample_board.h"
#include "common/calendar.h"
#include "daily/caller_record.h"
#include "platform/clock.h"
#include "support/temp_dir.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;

const std::string kNoNewCall = "No new Call to add Today...";
const std::string kNoOne = "No one has Called Today...";
const std::string kDone = "Done.  Exiting TallyDay...";

// Today and yesterday on this machine's clock, as a board writes them into its logs.
platform::LocalTime TodayDate() {
  const std::tm t = Today();
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}
std::string WildcatDate(const platform::LocalTime& day) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", day.month, day.day, day.year % 100);
  return text;
}
std::string PcboardDate() {
  const platform::LocalTime day = TodayDate();
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", day.month, day.day, day.year % 100);
  return text;
}

// Lines of a log, each ended by CR LF; PCBoard's blank-padded to 62 characters first.
std::string WildcatLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}
std::string PcboardLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (std::string line : lines) {
    line.resize(62, ' ');
    bytes += line + "\r\n";
  }
  return bytes;
}

// A user record as PCBoard keeps it: the name in 25 characters, the city in 24.
std::string UserRecord(std::string_view name, std::string_view city) {
  std::string record = FitText(name, 25) + FitText(city, 24);
  record.resize(400, ' ');
  return record;
}

// A board's home folder with its log beside it: the configuration, an empty exclusion file and
// the user file.
class BoardHome {
 public:
  explicit BoardHome(test::Board board, std::string_view users = "") : board_(board) {
    dir_.Write("TALLYDAY.USR", "");
    dir_.Write("USERS", users);
    dir_.Write("TALLYDAY.CFG", ConfigText(board, dir_.File("WHOTODAY"), dir_.File("USERS")));
  }

  fs::path Log() const {
    return dir_.path() / (board_ == test::Board::Pcboard ? "CALLER" : "ACTIVITY.001");
  }
  void AppendLog(std::string_view bytes) const {
    std::ofstream(Log(), std::ios::binary | std::ios::app) << bytes;
  }

  // One run of the program, as the board starts it after a call: its status lines, the lines
  // after the title (the square and its blank removed), and its exit status 0.
  std::vector<std::string> Run() const {
    const std::string log =
        board_ == test::Board::Pcboard ? Log().string() : dir_.File("ACTIVITY.1");
    const ChildEnd end = RunChild(TALLYDAY_BINARY, {dir_.path().string(), log});
    EXPECT_EQ(end.status, 0);
    std::vector<std::string> lines;
    const std::string square = "\xE2\x96\xA0 ";
    for (std::size_t at = 0, next; (next = end.output.find('\n', at)) != std::string::npos;
         at = next + 1) {
      const std::string line = end.output.substr(at, next - at);
      if (line.starts_with(square)) lines.push_back(line.substr(square.size()));
    }
    return lines;
  }

  std::vector<CallerRecord> Callers() const {
    if (!dir_.Exists("TALLYDAY.DAT")) {
      ADD_FAILURE() << "no TALLYDAY.DAT";
      return {};
    }
    return ReadDatabase(dir_.path() / "TALLYDAY.DAT");
  }
  std::string Bulletin() const { return dir_.Read("WHOTODAY"); }
  const TempDir& dir() const { return dir_; }

 private:
  test::Board board_;
  TempDir dir_;
};

// The bulletin's row of the caller named `name`, from its name cell on; empty when there is none.
std::string RowOf(const std::string& bulletin, std::string_view name) {
  const std::size_t at = bulletin.find(FitText(name, 21));
  if (at == std::string::npos) return "";
  return bulletin.substr(at, bulletin.find("\r\n", at) - at);
}

TEST(RealDayTest, AWildcatCallFromTwentyThreeFiftyToTwentyPastMidnightIsTodays) {
  BoardHome board(test::Board::Wildcat);
  board.AppendLog(WildcatLines(
      {"Activity log of node 1",
       "23:50 Night Owl [4] - Reno, NV at 14400 on " + WildcatDate(DayBefore(TodayDate())),
       "   * COMMENT to the sysop", "   * FILE [1] DOWNLOADED NIGHT.ZIP",
       "00:20 NODE 1 Logged off normally: 30 min"}));
  const std::vector<std::string> lines = board.Run();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), kDone);
  const std::vector<CallerRecord> callers = board.Callers();
  ASSERT_EQ(callers.size(), 1u);
  EXPECT_EQ(callers[0], (CallerRecord{.name = FitText("Night Owl", 21),
                                      .from = FitText("Reno, NV", 21),
                                      .timeOfCall = "00:20",
                                      .baud = 14400,
                                      .calls = 1,
                                      .minutes = 30,
                                      .messages = 1,
                                      .downloads = 1}));
  EXPECT_EQ(BulletinRows(board.Bulletin()), 1u);
}

// "09:30 NODE 1 DROPPING CARRIER: 0 min" after the day's calls, with no caller line before it:
// nothing to add, and the day's table stays.
TEST(RealDayTest, AWildcatClosingLineAloneAfterADaysCallsKeepsTheDaysTable) {
  BoardHome board(test::Board::Wildcat);
  const std::string today = WildcatDate(TodayDate());
  board.AppendLog(
      WildcatLines({"Activity log of node 1", "07:02 John Doe [8] - Dallas, TX at 2400 on " + today,
                    "07:20 NODE 1 Logged off normally: 18 min"}));
  board.Run();
  board.AppendLog(WildcatLines({"09:10 Ellen Parks [0] - Portland, OR at 33600 on " + today,
                                "09:20 NODE 1 Logged off normally: 10 min"}));
  board.Run();
  const std::string database = board.dir().Read("TALLYDAY.DAT");
  ASSERT_EQ(board.Callers().size(), 2u);
  const std::string bulletin = board.Bulletin();

  board.AppendLog(WildcatLines({"09:30 NODE 1 DROPPING CARRIER: 0 min"}));
  const std::vector<std::string> lines = board.Run();
  EXPECT_NE(std::find(lines.begin(), lines.end(), kNoNewCall), lines.end());
  EXPECT_EQ(lines.back(), kDone);
  EXPECT_EQ(board.dir().Read("TALLYDAY.DAT"), database);
  EXPECT_EQ(board.Bulletin(), bulletin);
  EXPECT_EQ(BulletinRows(board.Bulletin()), 2u);
}

// A log cleared at the night's event opens with the first call of the day.
TEST(RealDayTest, AWildcatLogWhoseFirstLineOpensItsOnlyCall) {
  BoardHome board(test::Board::Wildcat);
  board.AppendLog(
      WildcatLines({"06:40 Early Bird [2] - Bend, OR at 28800 on " + WildcatDate(TodayDate()),
                    "   * NEW USER ADDED", "06:55 NODE 1 Logged off normally: 15 min"}));
  const std::vector<std::string> lines = board.Run();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), kDone);
  const std::vector<CallerRecord> callers = board.Callers();
  ASSERT_EQ(callers.size(), 1u);
  EXPECT_EQ(callers[0].name, FitText("Early Bird", 21));
  EXPECT_EQ(callers[0].timeOfCall, "06:55");
  EXPECT_EQ(callers[0].newUser, 1);
  EXPECT_NE(RowOf(board.Bulletin(), "Early Bird").find(FitText("Bend, OR", 21)), std::string::npos);
}

// Father and son agree in their first 21 characters, all that the database keeps of a name: they
// share its one record, but each call takes the caller's own city from the user file.
TEST(RealDayTest, TheSrAndJrPairEachGetTheirOwnCity) {
  BoardHome board(test::Board::Pcboard, UserRecord("CHRISTOPHER MONTGOMERY SR", "Denver, CO") +
                                            UserRecord("CHRISTOPHER MONTGOMERY JR", "Boulder, CO"));
  board.AppendLog(CallLines(test::Board::Pcboard,
                            {.name = "CHRISTOPHER MONTGOMERY SR", .from = "X", .minuteOfDay = 600},
                            1));
  board.Run();
  std::vector<CallerRecord> callers = board.Callers();
  ASSERT_EQ(callers.size(), 1u);
  EXPECT_EQ(callers[0].from, FitText("Denver, CO", 21));

  board.AppendLog(CallLines(test::Board::Pcboard,
                            {.name = "CHRISTOPHER MONTGOMERY JR", .from = "X", .minuteOfDay = 660},
                            1));
  board.Run();
  callers = board.Callers();
  ASSERT_EQ(callers.size(), 1u);
  EXPECT_EQ(callers[0].name, "CHRISTOPHER MONTGOMER");
  EXPECT_EQ(callers[0].from, FitText("Boulder, CO", 21));
  EXPECT_EQ(callers[0].calls, 2);
  EXPECT_NE(RowOf(board.Bulletin(), "CHRISTOPHER MONTGOMER").find(FitText("Boulder, CO", 21)),
            std::string::npos);
}

TEST(RealDayTest, ANewUserNotInTheUserFileShowsHisCityWithoutTheMark) {
  BoardHome board(test::Board::Pcboard, UserRecord("SOMEONE ELSE", "Tulsa, OK"));
  board.AppendLog(CallLines(test::Board::Pcboard,
                            {.name = "NEW CALLER", .from = "DENVER, CO", .newUser = true}, 1));
  board.Run();
  const std::vector<CallerRecord> callers = board.Callers();
  ASSERT_EQ(callers.size(), 1u);
  EXPECT_EQ(callers[0].from, FitText("DENVER, CO", 21));
  EXPECT_EQ(callers[0].newUser, 1);
  const std::string bulletin = board.Bulletin();
  EXPECT_NE(RowOf(bulletin, "NEW CALLER").find(FitText("DENVER, CO", 21)), std::string::npos);
  EXPECT_EQ(bulletin.find("*DENVER"), std::string::npos);
}

TEST(RealDayTest, AnAbortedAndACompletedDownloadInOneCallCountOne) {
  BoardHome board(test::Board::Pcboard);
  const std::string date = PcboardDate();
  board.AppendLog(PcboardLines({
      date + " (10:02)  JOHN DOE (28800) (Q) DALLAS, TX",
      "(D) TELIX322.ZIP  Aborted using Z (B)  T/E=1  CPS=0",
      "(D) QMODEM5.ZIP  Completed using Z (B)  T/E=0  CPS=2301",
      date + " (10:30) Caller logged off",
      "MINUTES USED: 28",
      std::string(62, '*'),
  }));
  board.Run();
  const std::vector<CallerRecord> callers = board.Callers();
  ASSERT_EQ(callers.size(), 1u);
  EXPECT_EQ(callers[0].downloads, 1);
  EXPECT_EQ(callers[0].minutes, 28);
}

TEST(RealDayTest, AConfigurationOfFourteenLinesNamesTheFile) {
  BoardHome board(test::Board::Pcboard);
  std::string config = board.dir().Read("TALLYDAY.CFG");
  config.erase(config.rfind("\r\n", config.size() - 3) + 2);  // the fifteenth line goes
  board.dir().Write("TALLYDAY.CFG", config);
  board.AppendLog(CallLines(test::Board::Pcboard, {.name = "JOHN DOE", .from = "DALLAS, TX"}, 1));
  const std::string message = "Input Past End of File:  " + board.dir().File("TALLYDAY.CFG");
  EXPECT_EQ(board.Run(), std::vector<std::string>{"Error:  " + message});
  const std::string log = board.dir().Read("ERROR.LOG");
  EXPECT_TRUE(log.ends_with("  Error in TallyDay:  62\r\n" + message + "\r\n")) << log;
  EXPECT_FALSE(board.dir().Exists("TALLYDAY.DAT"));
}

}  // namespace
}  // namespace tally::test
