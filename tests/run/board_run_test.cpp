// Whole runs of a board, one after every call as the board's logoff batch starts them: the
// caller log grows call by call, the clock moves on, and each run gets a fresh screen. What the
// runs leave on disk (TALLYDAY.DAT, the bulletin, ERROR.LOG) is checked byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/upper_case.h"
#include "daily/caller_record.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "report/report.h"
#include "run/run.h"
#include "support/board_colors.h"
#include "support/byte_diff.h"
#include "support/daily_fixture.h"
#include "support/expected_bulletin.h"
#include "support/fixed_clock.h"
#include "support/log_builders.h"
#include "support/recording_files.h"
#include "support/screen_model.h"
#include "support/temp_dir.h"
#include "support/wildcat_builders.h"

namespace tally {
namespace {

using test::Blanks;
using test::Board;
using test::ColorsOf;
using test::ExpectedBulletin;
using test::Fit;
using test::Joined;
using test::kBar;
using test::SameBytes;

const std::string kReadingLog = " Reading CallerLog Information...";
const std::string kAnalyzing = " Analyzing CallerLog...";
const std::string kUserFile = " Reading PCBoard's UserFile...";
const std::string kNoOne = " No one has Called Today...";
const std::string kNoNewCall = " No new Call to add Today...";
const std::string kReadingDatabase = " Reading TallyDay DataBase...";
const std::string kSearching = " Searching/Adding UserInfo to the DataBase...";
const std::string kCreating = " Creating \"Who Called Today...\"";
const std::string kDone = " Done.  Exiting TallyDay...";

const std::vector<std::string> kPcboardRun = {kReadingLog, kAnalyzing, kUserFile, kReadingDatabase,
                                              kSearching,  kCreating,  kDone};
const std::vector<std::string> kWildcatRun = {kReadingLog, kAnalyzing, kReadingDatabase,
                                              kSearching,  kCreating,  kDone};

// TALLYDAY.CFG's lines for `board`, with the tests' colors.
std::vector<std::string> ConfigLines(Board board, std::string_view title,
                                     std::string_view bulletinPath, std::string_view userFilePath) {
  std::vector<std::string> lines = {std::string(title),
                                    board == Board::Pcboard ? "PCBOARD" : "Wildcat",
                                    std::string(bulletinPath), std::string(userFilePath)};
  for (const std::string& line : test::ColorLines(ColorsOf(board))) lines.push_back(line);
  return lines;
}

// One PCBoard call as the board logs it, oldest line first: the caller line of `start`, the
// events, the logoff date line of `end`, the minutes and the separator.
std::vector<std::string> PcboardCall(std::string_view date, std::string_view start,
                                     std::string_view end, std::string_view caller,
                                     const std::vector<std::string>& events, int minutes) {
  std::vector<std::string> lines = {test::CallerLine(caller, "", date, start)};
  lines.insert(lines.end(), events.begin(), events.end());
  lines.push_back(test::DateLine(date, end, "Caller logged off"));
  lines.push_back("MINUTES USED: " + std::to_string(minutes));
  lines.push_back(test::SeparatorLine());
  return lines;
}

// A Wildcat opening line at `time` rather than the builder's.
std::string Opening(std::string_view time, std::string_view name, std::string_view location,
                    std::string_view speed, std::string_view date = "12/22/26") {
  return std::string(time) + test::OpeningLine(name, location, speed, date).substr(5);
}

class BoardRunTest : public ::testing::Test {
 protected:
  std::string Home() const { return dir_.path().string(); }
  // `path` as the run names it: upper-cased where the command line is.
  static std::string Shown(const std::string& path) {
    return platform::CommandLineIsUpperCased() ? UpperCase(path) : path;
  }

  void At(int day, int hour, int minute, int second = 30) {
    clock_.Set({2026, 12, day, hour, minute, second});
  }
  void WriteConfig(const std::vector<std::string>& lines) {
    dir_.Write("TALLYDAY.CFG", Joined(lines));
  }
  void Append(std::vector<std::string>& log, const std::vector<std::string>& call) {
    log.insert(log.end(), call.begin(), call.end());
  }

  // One run with `logArguments` after the home directory, on a fresh screen.
  void RunBoard(const std::string& logArguments) {
    screen_ = test::ScreenModel();
    Platform platform{clock_, screen_, files_};
    ASSERT_EQ(tally::Run(Home() + " " + logArguments, platform), 0);
  }

  // Rows 9 to 23 as the console shows `lines` (each from column 3 on, one per row, a long one
  // running on at the start of the next row), then the cursor at row 24, column 1.
  void ExpectStatusArea(const std::vector<std::string>& lines) {
    std::vector<std::string> rows(15, kBar + Blanks(78) + kBar);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::size_t row = i;
      std::size_t column = 2;
      for (char c : lines[i]) {
        if (column == 80) {
          ++row;
          column = 0;
        }
        if (row < rows.size()) rows[row][column] = c;
        ++column;
      }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(9 + i));
      EXPECT_EQ(screen_.Row(static_cast<int>(9 + i)), rows[i]);
    }
    EXPECT_EQ(screen_.cursorRow(), 24);
    EXPECT_EQ(screen_.cursorColumn(), 1);
    EXPECT_TRUE(screen_.finished());
  }
  // The status lines `texts` on rows 9 on, white square and light cyan text, and nothing below.
  void ExpectStatusLines(const std::vector<std::string>& texts) {
    std::vector<std::string> lines;
    for (const auto& text : texts) lines.push_back("  \xFE" + text);
    ExpectStatusArea(lines);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE("colours of row " + std::to_string(9 + i));
      EXPECT_EQ(screen_.ColorAt(static_cast<int>(9 + i), 5), 15);
      EXPECT_EQ(screen_.ColorAt(static_cast<int>(9 + i), 7), 11);
    }
  }

  // tallyday-report on the home folder with `args`, on the test's clock: what it writes to
  // standard output. It must succeed and say nothing on standard error.
  std::string Report(std::vector<std::string> args) {
    std::ostringstream out, err;
    args.insert(args.begin(), Home());
    EXPECT_EQ(RunReport(args, files_, clock_, {out, err}), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    return out.str();
  }

  // TALLYDAY.DAT holds the date header of `date` ("12-22-2026") and exactly `callers`, in order.
  void ExpectDatabase(std::string_view date, const std::vector<CallerRecord>& callers) {
    const std::string dat = dir_.Read("TALLYDAY.DAT");
    ASSERT_EQ(dat.size(), kRecordSize * (1 + callers.size()));
    EXPECT_TRUE(SameBytes(test::HeaderBytes(date), dat.substr(0, kRecordSize)));
    for (std::size_t i = 0; i < callers.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(i + 2));
      CallerRecord expected = callers[i];
      expected.name = Fit(expected.name, kNameWidth);
      expected.from = Fit(expected.from, kFromWidth);
      expected.timeOfCall = Fit(expected.timeOfCall, kTimeWidth);
      EXPECT_EQ(DecodeCallerRecord(dat.substr(kRecordSize * (i + 1), kRecordSize)), expected);
    }
  }

  test::TempDir dir_;
  test::FixedClock clock_{test::Dec22()};
  test::ScreenModel screen_;
  platform::SystemFiles files_{std::chrono::milliseconds(100)};
};

// The PCBoard board's home folder at the start of a day: its configuration, an empty exclusion
// file, a user file that knows two callers; the caller log lies beside them.
class PcboardBoardTest : public BoardRunTest {
 protected:
  PcboardBoardTest() {
    WriteConfig(
        ConfigLines(Board::Pcboard, "The Lantern Room", dir_.File("WHOTODAY"), dir_.File("USERS")));
    dir_.Write("TALLYDAY.USR", "");
    dir_.Write("USERS", test::UserRecord("KATE MORRIS", "Toronto, Ontario") +
                            test::UserRecord("Mary Roe", "Broken Arrow, Oklahoma"));
  }
  // Appends `call` to the caller log, sets the clock half a minute past `end` and runs.
  void CallEnds(int day, int hour, int minute, const std::vector<std::string>& call) {
    Append(log_, call);
    dir_.Write("CALLER", test::CallerLog(log_));
    At(day, hour, minute);
    RunBoard(dir_.File("CALLER"));
  }

  std::vector<std::string> log_;
  const std::string title_ = Blanks(30) + "The Lantern Room" + Blanks(31);
  const std::string dec22_ = Blanks(24) + "Tuesday, December 22nd, 2026" + Blanks(25);
};

TEST_F(PcboardBoardTest, ADayOfCallsAndTheNextMorning) {
  const CallerRecord john1 = {.name = "JOHN DOE",
                              .from = "DALLAS, TX",
                              .timeOfCall = "0920",
                              .baud = 2400,
                              .calls = 1,
                              .minutes = 18,
                              .messages = 1,
                              .downloads = 1};
  const CallerRecord john2 = {.name = "JOHN DOE",
                              .from = "FORT WORTH, TX",
                              .timeOfCall = "1040",
                              .baud = 28800,
                              .calls = 2,
                              .minutes = 53,
                              .messages = 2,
                              .uploads = 1,
                              .downloads = 2};
  const CallerRecord ellen = {.name = "ELLEN PARKS",
                              .from = "PORTLAND, OR",
                              .timeOfCall = "1131",
                              .baud = 33600,
                              .calls = 1,
                              .minutes = 16,
                              .messages = 1,
                              .newUser = 1};
  // The user file's city, 24 characters, cut to the field's 21.
  const CallerRecord mary = {.name = "MARY ROE",
                             .from = "Broken Arrow, Oklahom",
                             .timeOfCall = "1225",
                             .baud = 14400,
                             .calls = 1,
                             .minutes = 25,
                             .downloads = 2,
                             .carrierDropped = 1};
  const CallerRecord dan = {.name = "DAN KELLER",
                            .from = "SYSOP CONSOLE",
                            .timeOfCall = "1334",
                            .baud = 0,
                            .calls = 1,
                            .minutes = 4};

  CallEnds(22, 9, 20,
           PcboardCall("12-22-26", "09:02", "09:20", "JOHN DOE (2400) (Q) DALLAS, TX",
                       {"(D) GAMES.ZIP", "MESSAGE LEFT TO ALL IN MAIN BOARD"}, 18));
  ExpectStatusLines(kPcboardRun);
  ExpectDatabase("12-22-2026", {john1});

  CallEnds(22, 10, 40,
           PcboardCall("12-22-26", "10:05", "10:40", "JOHN DOE (28800) (Q) FORT WORTH, TX",
                       {"(U) HISCORE.TXT", "COMMENT TO SYSOP LEFT", "(D) LORD400.ZIP"}, 35));
  ExpectStatusLines(kPcboardRun);
  ExpectDatabase("12-22-2026", {john2});

  CallEnds(22, 11, 31,
           PcboardCall("12-22-26", "11:15", "11:31", "ELLEN PARKS (33600) (Q) *PORTLAND, OR",
                       {"          New user questionnaire answered", "COMMENT TO SYSOP LEFT"}, 16));
  CallEnds(22, 12, 25,
           PcboardCall("12-22-26", "12:00", "12:25", "MARY ROE (14400) (Q) TULSA, OK",
                       {"(D) QMODEM5.ZIP", "(D) TELIX322.ZIP", "CARRIER LOST"}, 25));
  CallEnds(
      22, 13, 34,
      PcboardCall("12-22-26", "13:30", "13:34", "DAN KELLER (Local) (Q) SYSOP CONSOLE", {}, 4));
  ExpectStatusLines(kPcboardRun);
  ExpectDatabase("12-22-2026", {john2, ellen, mary, dan});

  const std::string bulletin =
      ExpectedBulletin(ColorsOf(Board::Pcboard), title_, dec22_, TimeMode::Baud,
                       {
                           {Fit("JOHN DOE", 21), Fit("FORT WORTH, TX", 21), "28800", "    2",
                            "  53", "  2", "  1", "  2", "    "},
                           {Fit("ELLEN PARKS", 21), Fit("PORTLAND, OR", 21), "33600", "    1",
                            "  16", "  1", "  0", "  0", " N  "},
                           {Fit("MARY ROE", 21), "Broken Arrow, Oklahom", "14400", "    1", "  25",
                            "  0", "  0", "  2", "  C "},
                           {Fit("DAN KELLER", 21), Fit("SYSOP CONSOLE", 21), "Local", "    1",
                            "   4", "  0", "  0", "  0", "    "},
                       },
                       {" 1", "38", "5   ", "1   ", "1   ", "4   ", "3   ", "1   "});
  EXPECT_TRUE(SameBytes(bulletin, dir_.Read("WHOTODAY")));
  const std::string dat = dir_.Read("TALLYDAY.DAT");

  // The board runs the program once more for the same call: it is counted once.
  At(22, 13, 35, 10);
  RunBoard(dir_.File("CALLER"));
  ExpectStatusLines(kPcboardRun);
  EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
  EXPECT_TRUE(SameBytes(bulletin, dir_.Read("WHOTODAY")));

  // The sysop keeps one user out; that user's call changes nothing.
  dir_.Write("TALLYDAY.USR", "Pat Rogers\r\n");
  CallEnds(22, 14, 10,
           PcboardCall("12-22-26", "14:00", "14:10", "PAT ROGERS (9600) (Q) BOARD ROOM",
                       {"(D) GAMES.ZIP"}, 10));
  ExpectStatusArea({"  \xFE" + kReadingLog, "  \xFE" + kAnalyzing,
                    "  \xFE Excluding PAT ROGERS from the Callers Bulletin..."});
  EXPECT_EQ(screen_.ColorAt(11, 5), 15);
  EXPECT_EQ(screen_.ColorAt(11, 7), 14);
  EXPECT_EQ(screen_.ColorAt(11, 17), 13);
  EXPECT_EQ(screen_.ColorAt(11, 28), 14);
  EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
  EXPECT_TRUE(SameBytes(bulletin, dir_.Read("WHOTODAY")));

  // A caller hangs up at the login prompt: the block holds no caller line, nothing is merged,
  // and the day's table stays in the bulletin.
  Append(log_,
         {test::DateLine("12-22-26", "14:20", "Caller hung up at login"), test::SeparatorLine()});
  dir_.Write("CALLER", test::CallerLog(log_));
  At(22, 14, 20);
  RunBoard(dir_.File("CALLER"));
  ExpectStatusLines({kReadingLog, kAnalyzing, kUserFile, kNoNewCall, kCreating, kDone});
  EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
  EXPECT_TRUE(SameBytes(bulletin, dir_.Read("WHOTODAY")));

  // After midnight the newest call is yesterday's: nobody has called today.
  At(23, 0, 10);
  RunBoard(dir_.File("CALLER"));
  ExpectStatusLines({kReadingLog, kAnalyzing, kUserFile, kNoOne, kCreating, kDone});
  EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT"))) << "yesterday's database stays";
  const std::string dec23 = Blanks(23) + "Wednesday, December 23rd, 2026" + Blanks(24);
  EXPECT_TRUE(
      SameBytes(ExpectedBulletin(ColorsOf(Board::Pcboard), title_, dec23, TimeMode::Baud, {}),
                dir_.Read("WHOTODAY")));

  // The first call of the day empties yesterday's database.
  CallEnds(23, 8, 12,
           PcboardCall("12-23-26", "08:00", "08:12", "JOHN DOE (2400) (Q) DALLAS, TX", {}, 12));
  ExpectStatusLines(kPcboardRun);
  EXPECT_EQ(dir_.Read("TALLYDAY.DAT").size(), 130u);
  ExpectDatabase("12-23-2026", {{.name = "JOHN DOE",
                                 .from = "DALLAS, TX",
                                 .timeOfCall = "0812",
                                 .baud = 2400,
                                 .calls = 1,
                                 .minutes = 12}});
  EXPECT_TRUE(
      SameBytes(ExpectedBulletin(ColorsOf(Board::Pcboard), title_, dec23, TimeMode::Baud,
                                 {{Fit("JOHN DOE", 21), Fit("DALLAS, TX", 21), " 2400", "    1",
                                   "  12", "  0", "  0", "  0", "    "}},
                                 {" 0", "12", "1   ", "0   ", "0   ", "0   ", "0   ", "0   "}),
                dir_.Read("WHOTODAY")));

  EXPECT_FALSE(dir_.Exists("ERROR.LOG"));
  // No TALLYDAY.HST was made, so none is kept: the day change only emptied the database.
  EXPECT_FALSE(dir_.Exists("TALLYDAY.HST"));
}

// The same board keeping a history: the sysop has made an empty TALLYDAY.HST. Three days of calls;
// each first call of a day keeps the day before, and the reports show the days kept.
TEST_F(PcboardBoardTest, AHistoryKeepsEachFinishedDayForTheReports) {
  dir_.Write("TALLYDAY.HST", "");
  CallEnds(20, 9, 20,
           PcboardCall("12-20-26", "09:02", "09:20", "JOHN DOE (2400) (Q) DALLAS, TX",
                       {"(D) GAMES.ZIP", "MESSAGE LEFT TO ALL IN MAIN BOARD"}, 18));
  CallEnds(20, 11, 31,
           PcboardCall("12-20-26", "11:15", "11:31", "ELLEN PARKS (33600) (Q) *PORTLAND, OR",
                       {"          New user questionnaire answered", "COMMENT TO SYSOP LEFT"}, 16));
  const std::string dec20Database = dir_.Read("TALLYDAY.DAT");
  const std::string dec20Bulletin = dir_.Read("WHOTODAY");
  EXPECT_EQ(dir_.Read("TALLYDAY.HST"), "");

  // The first call of the 21st keeps the 20th: its header with two callers, then their records.
  CallEnds(21, 10, 40,
           PcboardCall("12-21-26", "10:05", "10:40", "JOHN DOE (28800) (Q) FORT WORTH, TX",
                       {"(U) HISCORE.TXT", "(D) LORD400.ZIP"}, 35));
  ExpectStatusLines({kReadingLog, kAnalyzing, kUserFile, kReadingDatabase,
                     " Adding 12-20-2026 to the History File...", kSearching, kCreating, kDone});
  const std::string dec20Block =
      test::HistoryHeaderBytes("12-20-2026", 2) + dec20Database.substr(kRecordSize);
  EXPECT_TRUE(SameBytes(dec20Block, dir_.Read("TALLYDAY.HST")));
  CallEnds(21, 12, 25,
           PcboardCall("12-21-26", "12:00", "12:25", "MARY ROE (14400) (Q) TULSA, OK",
                       {"(D) QMODEM5.ZIP", "(D) TELIX322.ZIP", "CARRIER LOST"}, 25));
  CallEnds(21, 14, 0,
           PcboardCall("12-21-26", "13:40", "14:00", "JOHN DOE (14400) (Q) DALLAS, TX",
                       {"MESSAGE LEFT TO ALL IN MAIN BOARD"}, 20));
  ExpectStatusLines(kPcboardRun);
  const std::string dec21Database = dir_.Read("TALLYDAY.DAT");
  const std::string dec21Bulletin = dir_.Read("WHOTODAY");

  // After midnight, before the first call: yesterday is still the day of TALLYDAY.DAT.
  At(22, 0, 10);
  RunBoard(dir_.File("CALLER"));
  EXPECT_TRUE(SameBytes(dec21Bulletin, Report({"yesterday"})));

  CallEnds(
      22, 13, 34,
      PcboardCall("12-22-26", "13:30", "13:34", "DAN KELLER (Local) (Q) SYSOP CONSOLE", {}, 4));
  EXPECT_TRUE(SameBytes(
      dec20Block + test::HistoryHeaderBytes("12-21-2026", 2) + dec21Database.substr(kRecordSize),
      dir_.Read("TALLYDAY.HST")));
  ExpectDatabase("12-22-2026", {{.name = "DAN KELLER",
                                 .from = "SYSOP CONSOLE",
                                 .timeOfCall = "1334",
                                 .calls = 1,
                                 .minutes = 4}});

  // Each day's bulletin as it stood after the day's last call, date line and all.
  At(22, 13, 40);
  EXPECT_TRUE(SameBytes(dec21Bulletin, Report({"yesterday"})));
  EXPECT_TRUE(SameBytes(dec20Bulletin, Report({"day", "2026-12-20"})));
  EXPECT_TRUE(SameBytes(dec20Bulletin, Report({"day", "12-20-2026"})));
  // The day before the history began is not a day nobody called: the files cannot tell.
  {
    std::ostringstream out, err;
    EXPECT_EQ(RunReport({Home(), "day", "2026-12-19"}, files_, clock_, {out, err}), 2);
    EXPECT_EQ(err.str(),
              "tallyday-report: that day is not in the history (it holds 12-20-2026 to "
              "12-22-2026)\n");
    EXPECT_EQ(out.str(), "");
  }

  // John Doe: 1 call of 18 minutes on the 20th, 2 of 35 and 20 on the 21st; as the 20th wrote
  // his name, from where the 21st's last call came.
  const std::string threeDays =
      Blanks(7) + "Top 3 Callers from December 20th, 2026 to December 22nd, 2026" + Blanks(9);
  EXPECT_TRUE(
      SameBytes(test::ExpectedTopBulletin(ColorsOf(Board::Pcboard), title_, threeDays,
                                          {{"  1.", Fit("JOHN DOE", 21), Fit("DALLAS, TX", 21),
                                            "    3", "    73", "    2", "   1", "   2"},
                                           {"  2.", Fit("MARY ROE", 21), "Broken Arrow, Oklahom",
                                            "    1", "    25", "    0", "   0", "   2"},
                                           {"  3.", Fit("ELLEN PARKS", 21), Fit("PORTLAND, OR", 21),
                                            "    1", "    16", "    1", "   0", "   0"}},
                                          {Fit("All 4 caller(s)", 21), Fit("in 3 day(s)", 21),
                                           "    6", "   118", "    3", "   1", "   4"}),
                Report({"top", "3", "--days", "3"})));
  const std::string twoDays =
      Blanks(7) + "Top 2 Callers from December 21st, 2026 to December 22nd, 2026" + Blanks(9);
  EXPECT_TRUE(
      SameBytes(test::ExpectedTopBulletin(ColorsOf(Board::Pcboard), title_, twoDays,
                                          {{"  1.", Fit("JOHN DOE", 21), Fit("DALLAS, TX", 21),
                                            "    2", "    55", "    1", "   1", "   1"},
                                           {"  2.", Fit("MARY ROE", 21), "Broken Arrow, Oklahom",
                                            "    1", "    25", "    0", "   0", "   2"}},
                                          {Fit("All 3 caller(s)", 21), Fit("in 2 day(s)", 21),
                                           "    4", "    84", "    1", "   1", "   3"}),
                Report({"top", "2", "--days", "2"})));

  EXPECT_EQ(
      Report({"json", "--days", "2"}),
      "{\n"
      "  \"today\": \"2026-12-22\",\n"
      "  \"days\": [\n"
      "    {\n"
      "      \"date\": \"2026-12-22\",\n"
      "      \"callers\": [\n"
      "        {\"name\": \"DAN KELLER\", \"from\": \"SYSOP CONSOLE\", \"timeOfCall\": \"1334\", "
      "\"baud\": 0, \"calls\": 1, \"minutes\": 4, \"messages\": 0, \"uploads\": 0, "
      "\"downloads\": 0, \"carrierDropped\": false, \"newUser\": false}\n"
      "      ],\n"
      "      \"totals\": {\"callers\": 1, \"calls\": 1, \"minutes\": 4, \"messages\": 0, "
      "\"uploads\": 0, \"downloads\": 0, \"carrierDrops\": 0, \"newUsers\": 0}\n"
      "    },\n"
      "    {\n"
      "      \"date\": \"2026-12-21\",\n"
      "      \"callers\": [\n"
      "        {\"name\": \"JOHN DOE\", \"from\": \"DALLAS, TX\", \"timeOfCall\": \"1400\", "
      "\"baud\": 14400, \"calls\": 2, \"minutes\": 55, \"messages\": 1, \"uploads\": 1, "
      "\"downloads\": 1, \"carrierDropped\": false, \"newUser\": false},\n"
      "        {\"name\": \"MARY ROE\", \"from\": \"Broken Arrow, Oklahom\", \"timeOfCall\": "
      "\"1225\", \"baud\": 14400, \"calls\": 1, \"minutes\": 25, \"messages\": 0, \"uploads\": "
      "0, \"downloads\": 2, \"carrierDropped\": true, \"newUser\": false}\n"
      "      ],\n"
      "      \"totals\": {\"callers\": 2, \"calls\": 3, \"minutes\": 80, \"messages\": 1, "
      "\"uploads\": 1, \"downloads\": 3, \"carrierDrops\": 1, \"newUsers\": 0}\n"
      "    }\n"
      "  ]\n"
      "}\n");
  EXPECT_FALSE(dir_.Exists("ERROR.LOG"));
}

// Everything a day change can say of a history, in one run: damage in TALLYDAY.HST and in
// TALLYDAY.HSP, the days it sets out to add, and the history refusing them. The run still counts
// the call and writes the bulletin, and every line stays inside the status area.
TEST_F(PcboardBoardTest, AHistoryInEveryTroubleStaysInsideTheStatusArea) {
  const std::string kate = test::RecordBytes({.name = "KATE MORRIS", .calls = 1, .minutes = 4});
  dir_.Write("TALLYDAY.HST", "xyz" + test::HistoryHeaderBytes("12-19-2026", 1) + kate);
  dir_.Write("TALLYDAY.HSP",
             std::string(9, '#') + test::HistoryHeaderBytes("12-20-2026", 1) + kate);
  dir_.Write("TALLYDAY.DAT", test::HeaderBytes("12-21-2026") + kate);
  Append(log_, PcboardCall("12-22-26", "09:02", "09:20", "JOHN DOE (2400) (Q) DALLAS, TX", {}, 18));
  dir_.Write("CALLER", test::CallerLog(log_));
  At(22, 9, 20);
  test::RecordingFiles refusing(files_);
  refusing.failWhen = [](const test::FileOperation& operation) {
    const bool write = operation.kind == test::FileOperation::Kind::Write;
    return operation.name == "TALLYDAY.HST" && write ? platform::kPermissionDenied : 0;
  };
  Platform platform{clock_, screen_, refusing};
  ASSERT_EQ(tally::Run(Home() + " " + dir_.File("CALLER"), platform), 0);
  ExpectStatusLines({kReadingLog, kAnalyzing, kUserFile, kReadingDatabase,
                     " TALLYDAY.HST is damaged: see ERROR.LOG...",
                     " TALLYDAY.HSP is damaged: see ERROR.LOG...",
                     " Adding 2 Days, 12-20-2026 to 12-21-2026, to the History File...",
                     " History File Error 70: 12-21-2026 waits in TALLYDAY.HSP...", kSearching,
                     kCreating, kDone});
  ExpectDatabase("12-22-2026", {{.name = "JOHN DOE",
                                 .from = "DALLAS, TX",
                                 .timeOfCall = "0920",
                                 .baud = 2400,
                                 .calls = 1,
                                 .minutes = 18}});
  const std::string log = dir_.Read("ERROR.LOG");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 9) << log;
}

// Two nodes of one Wildcat board: each has its own activity log and runs the program with the
// node number as the log's extension; both share the home folder.
class WildcatBoardTest : public BoardRunTest {
 protected:
  WildcatBoardTest() {
    WriteConfig(ConfigLines(Board::Wildcat, "Night Owl", dir_.File("WHOTODAY.BBS"), ""));
    dir_.Write("TALLYDAY.USR", "");
    nodes_[0] = {Opening("22:10", "Mary Wilson", "Seattle, WA", "14400", "12/21/26"),
                 "   * FILE [1] DOWNLOADED QMODEM5.ZIP",
                 "22:41 NODE 1 Logged off normally: 31 min"};
    nodes_[1] = {"Activity log of node 2"};
  }
  // Appends `call` to the log of `node` (1 or 2) and runs that node at half a minute past `end`.
  void CallEnds(int node, int day, int hour, int minute, const std::vector<std::string>& call,
                const std::string& switches = "") {
    Append(nodes_[node - 1], call);
    dir_.Write("ACTIVITY.00" + std::to_string(node), test::ActivityLog(nodes_[node - 1]));
    At(day, hour, minute);
    RunBoard(dir_.File("ACTIVITY." + std::to_string(node)) + switches);
  }

  std::vector<std::string> nodes_[2];
  const std::string title_ = Blanks(33) + "Night Owl" + Blanks(35);
};

TEST_F(WildcatBoardTest, TwoNodesShareTheDay) {
  CallEnds(
      1, 22, 9, 20,
      {Opening("09:00", "John Doe", "Dallas, TX", "2400"), "   * FILE [1] DOWNLOADED GAMES.ZIP",
       "   * COMMENT to the sysop", "09:20 NODE 1 Logged off normally: 20 min"});
  ExpectStatusLines(kWildcatRun);
  ExpectDatabase("12-22-2026", {{.name = "John Doe",
                                 .from = "Dallas, TX",
                                 .timeOfCall = "09:20",
                                 .baud = 2400,
                                 .calls = 1,
                                 .minutes = 20,
                                 .messages = 1,
                                 .downloads = 1}});
  CallEnds(
      2, 22, 9, 40,
      {Opening("09:10", "Ellen Parks", "Portland, OR", "33600"), "   * NEW USER ADDED",
       "   * PUBLIC LINE MESSAGE left in General", "09:40 NODE 2 Logged off normally: 30 min"});
  CallEnds(
      1, 22, 10, 35,
      {Opening("10:30", "Sysop Dan", "Board Room", ""), "10:35 NODE 1 Logged off normally: 5 min"});
  CallEnds(2, 22, 11, 31,
           {Opening("11:10", "JOHN DOE", "Fort Worth, TX", "14400"),
            "   * FILE [1] UPLOADED HISCORE.TXT", "   * FILE [2] DOWNLOADED LORD400.ZIP",
            "11:31 NODE 2 DROPPING CARRIER: 21 min"});
  CallEnds(1, 22, 11, 50,
           {Opening("11:35", "Mary Roe", "Tulsa, OK", "9600"), "   * COMMENT",
            "   * FILE [1] DOWNLOADED NODELIST.ZIP", "11:50 NODE 1 Logged off normally: 15 min"});
  ExpectStatusLines(kWildcatRun);
  // One record for John Doe, named as his first call wrote it.
  ExpectDatabase("12-22-2026", {{.name = "John Doe",
                                 .from = "Fort Worth, TX",
                                 .timeOfCall = "11:31",
                                 .baud = 14400,
                                 .calls = 2,
                                 .minutes = 41,
                                 .messages = 1,
                                 .uploads = 1,
                                 .downloads = 2,
                                 .carrierDropped = 1},
                                {.name = "Ellen Parks",
                                 .from = "Portland, OR",
                                 .timeOfCall = "09:40",
                                 .baud = 33600,
                                 .calls = 1,
                                 .minutes = 30,
                                 .messages = 1,
                                 .newUser = 1},
                                {.name = "Sysop Dan",
                                 .from = "Board Room",
                                 .timeOfCall = "10:35",
                                 .baud = 0,
                                 .calls = 1,
                                 .minutes = 5},
                                {.name = "Mary Roe",
                                 .from = "Tulsa, OK",
                                 .timeOfCall = "11:50",
                                 .baud = 9600,
                                 .calls = 1,
                                 .minutes = 15,
                                 .messages = 1,
                                 .downloads = 1}});

  const std::string dec22 = Blanks(24) + "Tuesday, December 22nd, 2026" + Blanks(25);
  const test::BulletinTotals totals = {" 1", "31", "5   ", "1   ", "1   ", "3   ", "3   ", "1   "};
  const auto rows = [](const std::string& john, const std::string& ellen, const std::string& dan,
                       const std::string& mary) {
    return std::vector<test::BulletinRow>{
        {Fit("John Doe", 21), Fit("Fort Worth, TX", 21), john, "    2", "  41", "  1", "  1", "  2",
         "  C "},
        {Fit("Ellen Parks", 21), Fit("Portland, OR", 21), ellen, "    1", "  30", "  1", "  0",
         "  0", " N  "},
        {Fit("Sysop Dan", 21), Fit("Board Room", 21), dan, "    1", "   5", "  0", "  0", "  0",
         "    "},
        {Fit("Mary Roe", 21), Fit("Tulsa, OK", 21), mary, "    1", "  15", "  1", "  0", "  1",
         "    "},
    };
  };
  EXPECT_TRUE(SameBytes(ExpectedBulletin(ColorsOf(Board::Wildcat), title_, dec22, TimeMode::Baud,
                                         rows("14400", "33600", "Local", " 9600"), totals),
                        dir_.Read("WHOTODAY.BBS")));

  // The same call again with the time switch: nothing counted, the times of call shown.
  const std::string dat = dir_.Read("TALLYDAY.DAT");
  At(22, 11, 51);
  RunBoard(dir_.File("ACTIVITY.1") + " /TIME");
  ExpectStatusLines(kWildcatRun);
  EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
  EXPECT_TRUE(
      SameBytes(ExpectedBulletin(ColorsOf(Board::Wildcat), title_, dec22, TimeMode::TimeOfCall,
                                 rows("11:31", "09:40", "10:35", "11:50"), totals),
                dir_.Read("WHOTODAY.BBS")));

  // The next morning's first call, on node 2, starts a new day.
  CallEnds(2, 23, 8, 30,
           {Opening("08:10", "Kate Morris", "Toronto, ON", "28800", "12/23/26"),
            "   * FILE [1] DOWNLOADED NODELIST.ZIP", "08:30 NODE 2 Logged off normally: 20 min"});
  ExpectStatusLines(kWildcatRun);
  ExpectDatabase("12-23-2026", {{.name = "Kate Morris",
                                 .from = "Toronto, ON",
                                 .timeOfCall = "08:30",
                                 .baud = 28800,
                                 .calls = 1,
                                 .minutes = 20,
                                 .downloads = 1}});
  EXPECT_TRUE(SameBytes(
      ExpectedBulletin(ColorsOf(Board::Wildcat), title_,
                       Blanks(23) + "Wednesday, December 23rd, 2026" + Blanks(24), TimeMode::Baud,
                       {{Fit("Kate Morris", 21), Fit("Toronto, ON", 21), "28800", "    1", "  20",
                         "  0", "  0", "  1", "    "}},
                       {" 0", "20", "1   ", "0   ", "0   ", "1   ", "0   ", "0   "}),
      dir_.Read("WHOTODAY.BBS")));

  EXPECT_FALSE(dir_.Exists("ERROR.LOG"));
  EXPECT_FALSE(dir_.Exists("TALLYDAY.HST"));
}

// The two nodes keeping a history, with each caller's time of call in the bulletin (/TIME): the
// next morning's first call keeps the day, and its reports match what the board showed.
TEST_F(WildcatBoardTest, AHistoryKeepsTheDayOfBothNodes) {
  dir_.Write("TALLYDAY.HST", "");
  CallEnds(1, 22, 9, 20,
           {Opening("09:00", "John Doe", "Dallas, TX", "2400"),
            "   * FILE [1] DOWNLOADED GAMES.ZIP", "09:20 NODE 1 Logged off normally: 20 min"},
           " /TIME");
  CallEnds(2, 22, 9, 40,
           {Opening("09:10", "Ellen Parks", "Portland, OR", "33600"), "   * NEW USER ADDED",
            "   * PUBLIC LINE MESSAGE left in General", "09:40 NODE 2 Logged off normally: 30 min"},
           " /TIME");
  CallEnds(1, 22, 11, 50,
           {Opening("11:35", "Mary Roe", "Tulsa, OK", "9600"), "   * COMMENT",
            "11:50 NODE 1 DROPPING CARRIER: 15 min"},
           " /TIME");
  const std::string dec22Database = dir_.Read("TALLYDAY.DAT");
  const std::string dec22Bulletin = dir_.Read("WHOTODAY.BBS");

  // Node 2's first call of the 23rd, by the same caller in capitals.
  CallEnds(2, 23, 8, 30,
           {Opening("08:10", "JOHN DOE", "Fort Worth, TX", "28800", "12/23/26"),
            "   * FILE [1] UPLOADED HISCORE.TXT", "08:30 NODE 2 Logged off normally: 25 min"},
           " /TIME");
  ExpectStatusLines({kReadingLog, kAnalyzing, kReadingDatabase,
                     " Adding 12-22-2026 to the History File...", kSearching, kCreating, kDone});
  EXPECT_TRUE(
      SameBytes(test::HistoryHeaderBytes("12-22-2026", 3) + dec22Database.substr(kRecordSize),
                dir_.Read("TALLYDAY.HST")));

  At(23, 9, 0);
  EXPECT_TRUE(SameBytes(dec22Bulletin, Report({"yesterday", "--time"})));
  // Without --time the speeds, as a run without /TIME would have shown the day.
  EXPECT_TRUE(SameBytes(
      ExpectedBulletin(ColorsOf(Board::Wildcat), title_,
                       Blanks(24) + "Tuesday, December 22nd, 2026" + Blanks(25), TimeMode::Baud,
                       {{Fit("John Doe", 21), Fit("Dallas, TX", 21), " 2400", "    1", "  20",
                         "  0", "  0", "  1", "    "},
                        {Fit("Ellen Parks", 21), Fit("Portland, OR", 21), "33600", "    1", "  30",
                         "  1", "  0", "  0", " N  "},
                        {Fit("Mary Roe", 21), Fit("Tulsa, OK", 21), " 9600", "    1", "  15", "  1",
                         "  0", "  0", "  C "}},
                       {" 1", " 5", "3   ", "1   ", "0   ", "1   ", "2   ", "1   "}),
      Report({"yesterday"})));

  // One caller over both days: 20 and 25 minutes, named as the 22nd wrote him.
  EXPECT_TRUE(SameBytes(
      test::ExpectedTopBulletin(
          ColorsOf(Board::Wildcat), title_,
          Blanks(7) + "Top 10 Callers from December 22nd, 2026 to December 23rd, 2026" + Blanks(8),
          {{"  1.", Fit("John Doe", 21), Fit("Fort Worth, TX", 21), "    2", "    45", "    0",
            "   1", "   1"},
           {"  2.", Fit("Ellen Parks", 21), Fit("Portland, OR", 21), "    1", "    30", "    1",
            "   0", "   0"},
           {"  3.", Fit("Mary Roe", 21), Fit("Tulsa, OK", 21), "    1", "    15", "    1", "   0",
            "   0"}},
          {Fit("All 3 caller(s)", 21), Fit("in 2 day(s)", 21), "    4", "    90", "    2", "   1",
           "   1"}),
      Report({"top", "10", "--days", "2"})));

  const std::string json = Report({"json"});
  const std::string dec23 =
      "\"totals\": {\"callers\": 1, \"calls\": 1, \"minutes\": 25, \"messages\": 0, \"uploads\": "
      "1, \"downloads\": 0, \"carrierDrops\": 0, \"newUsers\": 0}";
  const std::string dec22 =
      "\"totals\": {\"callers\": 3, \"calls\": 3, \"minutes\": 65, \"messages\": 2, \"uploads\": "
      "0, \"downloads\": 1, \"carrierDrops\": 1, \"newUsers\": 1}";
  ASSERT_NE(json.find(dec23), std::string::npos) << json;
  ASSERT_NE(json.find(dec22), std::string::npos) << json;
  EXPECT_LT(json.find("\"2026-12-23\""), json.find("\"2026-12-22\"")) << "newest first";
  EXPECT_NE(json.find("{\"name\": \"Mary Roe\", \"from\": \"Tulsa, OK\", \"timeOfCall\": "
                      "\"11:50\", \"baud\": 9600, \"calls\": 1, \"minutes\": 15, \"messages\": 1, "
                      "\"uploads\": 0, \"downloads\": 0, \"carrierDropped\": true, \"newUser\": "
                      "false}"),
            std::string::npos)
      << json;
  EXPECT_FALSE(dir_.Exists("ERROR.LOG"));
}

// A board that has run well once, then fails in its next run: the failure is on the screen's next
// row and in ERROR.LOG, and what the earlier run left stays.
TEST_F(BoardRunTest, FailuresOfWholeRuns) {
  const std::string home = Home();
  const std::string rule(40, '\xC4');
  const auto pcboardConfig = [&] {
    return ConfigLines(Board::Pcboard, "The Lantern Room", dir_.File("WHOTODAY"),
                       dir_.File("USERS"));
  };
  const std::vector<std::string> firstCall =
      PcboardCall("12-22-26", "09:02", "09:20", "JOHN DOE (2400) (Q) DALLAS, TX", {}, 18);
  std::vector<std::string> twoCalls = firstCall;
  Append(twoCalls, PcboardCall("12-22-26", "11:15", "11:31",
                               "ELLEN PARKS (33600) (Q) *PORTLAND, OR", {}, 16));
  const CallerRecord john = {.name = "JOHN DOE",
                             .from = "DALLAS, TX",
                             .timeOfCall = "0920",
                             .baud = 2400,
                             .calls = 1,
                             .minutes = 18};
  const CallerRecord ellen = {.name = "ELLEN PARKS",
                              .from = "PORTLAND, OR",
                              .timeOfCall = "1131",
                              .baud = 33600,
                              .calls = 1,
                              .minutes = 16,
                              .newUser = 1};

  const struct {
    const char* what;
    bool wildcat;
    std::function<void()> breakHome;  // after the good run
    std::string log;                  // the log argument of the failing run
    int code;
    std::size_t statusLines;  // shown before the error line
    std::string message;
    bool ellenMerged;  // the failure came after the merge
  } rows[] = {
      {"missing caller log", false, [&] { std::filesystem::remove(dir_.File("CALLER")); },
       dir_.File("CALLER"), 53, 1, "File " + Shown(dir_.File("CALLER")) + " not found", false},
      {"caller log of 50 bytes", false,
       [&] { dir_.Write("CALLER", test::CallerLog(twoCalls).substr(0, 50)); }, dir_.File("CALLER"),
       63, 2, "Bad Record Number:  " + Shown(dir_.File("CALLER")), false},
      {"missing TALLYDAY.USR", false, [&] { std::filesystem::remove(dir_.File("TALLYDAY.USR")); },
       dir_.File("CALLER"), 53, 2,
       "File " + platform::HomeFile(Shown(home), "TALLYDAY.USR") + " not found", false},
      // The path is named as the command line gave it, before its extension would be widened.
      {"Wildcat log path without a dot", true, [] {}, dir_.File("ACTIVITY"), 6, 1,
       "Overflow:  " + Shown(dir_.File("ACTIVITY")), false},
      {"bulletin folder missing", false,
       [&] {
         std::vector<std::string> config = pcboardConfig();
         config[2] = dir_.File("NOWHERE/WHOTODAY");
         WriteConfig(config);
       },
       dir_.File("CALLER"), 76, 6, "Path Not Found:  " + dir_.File("NOWHERE/WHOTODAY"), true},
      // An empty path names no file, whatever the open would do with a name.
      {"empty user file path", false,
       [&] {
         std::vector<std::string> config = pcboardConfig();
         config[3] = "";
         WriteConfig(config);
       },
       dir_.File("CALLER"), 53, 3, "File  not found", false},
      {"configuration of fourteen lines", false,
       [&] {
         std::vector<std::string> config = pcboardConfig();
         config.pop_back();
         WriteConfig(config);
       },
       dir_.File("CALLER"), 62, 0,
       "Input Past End of File:  " + platform::HomeFile(Shown(home), "TALLYDAY.CFG"), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      std::filesystem::remove_all(entry.path());
    }
    dir_.Write("TALLYDAY.USR", "");
    dir_.Write("USERS", "");
    std::string logArgument;
    std::string bulletinName;
    if (row.wildcat) {
      WriteConfig(ConfigLines(Board::Wildcat, "Night Owl", dir_.File("WHOTODAY.BBS"), ""));
      dir_.Write("ACTIVITY.001",
                 test::ActivityLog({"Activity log of node 1",
                                    Opening("09:00", "John Doe", "Dallas, TX", "2400"),
                                    "09:20 NODE 1 Logged off normally: 18 min"}));
      logArgument = dir_.File("ACTIVITY.1");
      bulletinName = "WHOTODAY.BBS";
    } else {
      WriteConfig(pcboardConfig());
      dir_.Write("CALLER", test::CallerLog(firstCall));
      logArgument = dir_.File("CALLER");
      bulletinName = "WHOTODAY";
    }
    At(22, 9, 20);
    RunBoard(logArgument);
    ASSERT_FALSE(dir_.Exists("ERROR.LOG")) << "the good run";
    const std::string dat = dir_.Read("TALLYDAY.DAT");
    const std::string bulletin = dir_.Read(bulletinName);

    if (!row.wildcat) dir_.Write("CALLER", test::CallerLog(twoCalls));
    row.breakHome();
    At(22, 11, 31);
    RunBoard(row.log);

    const std::vector<std::string>& steps = row.wildcat ? kWildcatRun : kPcboardRun;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < row.statusLines; ++i) lines.push_back("  \xFE" + steps[i]);
    lines.push_back("  \xFE Error:  " + row.message);
    ExpectStatusArea(lines);
    EXPECT_EQ(screen_.ColorAt(static_cast<int>(9 + row.statusLines), 5), 12);
    EXPECT_EQ(dir_.Read("ERROR.LOG"), rule + "\r\n12-22-2026 11:31:30  Error in TallyDay:  " +
                                          std::to_string(row.code) + "\r\n" + row.message + "\r\n");
    if (row.ellenMerged) {
      ExpectDatabase("12-22-2026", {john, ellen});
    } else {
      EXPECT_TRUE(SameBytes(dat, dir_.Read("TALLYDAY.DAT")));
    }
    EXPECT_TRUE(SameBytes(bulletin, dir_.Read(bulletinName)));
  }
}

}  // namespace
}  // namespace tally
