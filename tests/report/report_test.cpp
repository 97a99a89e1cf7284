#include "report/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "report/report_command_line.h"
#include "support/board_colors.h"
#include "support/byte_diff.h"
#include "support/daily_fixture.h"
#include "support/expected_bulletin.h"
#include "support/expected_json.h"
#include "support/fixed_clock.h"
#include "support/recording_files.h"
#include "support/temp_dir.h"

namespace tally {
namespace {

using test::Blanks;
using test::Fit;
using test::HeaderBytes;
using test::HistoryHeaderBytes;
using test::RecordBytes;
using test::SameBytes;

const std::string kMary = RecordBytes({.name = "Mary Jones",
                                       .from = "Portland, OR",
                                       .timeOfCall = "14:32",
                                       .baud = 9600,
                                       .calls = 1,
                                       .minutes = 5});
const std::string kKate = RecordBytes(
    {.name = "Kate Morris", .from = "Toronto, ON", .timeOfCall = "2210", .calls = 2, .minutes = 9});
// The two as the JSON document lists them.
const test::JsonCaller kMaryJson = {
    "Mary Jones", "Portland, OR", "14:32", "9600", "1", "5", "0", "0", "0", "false", "false"};
const test::JsonCaller kKateJson = {"Kate Morris", "Toronto, ON", "2210", "0",     "2",    "9",
                                    "0",           "0",           "0",    "false", "false"};

// The bulletin of the 21st when Mary Jones was its one caller.
std::string MaryOn21() {
  return test::ExpectedBulletin(
      test::ColorsOf(test::Board::Wildcat), Blanks(33) + "Night Owl" + Blanks(35),
      Blanks(24) + "Monday, December 21st, 2026" + Blanks(26), TimeMode::Baud,
      {{Fit("Mary Jones", 21), Fit("Portland, OR", 21), " 9600", "    1", "   5", "  0", "  0",
        "  0", "    "}},
      {" 0", " 5", "1   ", "0   ", "0   ", "0   ", "0   ", "0   "});
}

class ReportTest : public ::testing::Test {
 protected:
  ReportTest() {
    std::string config = "Night Owl\r\nWildcat\r\nWHOTODAY.BBS\r\n\r\n";
    for (const std::string& line : test::ColorLines(test::ColorsOf(test::Board::Wildcat))) {
      config += line + "\r\n";
    }
    dir_.Write("TALLYDAY.CFG", config);
  }

  int Report(std::vector<std::string> args, bool withHome = true) {
    out_.str("");
    err_.str("");
    if (withHome) args.insert(args.begin(), dir_.path().string());
    return RunReport(args, files_, clock_, {out_, err_});
  }

  test::TempDir dir_;
  test::FixedClock clock_{test::Dec22()};
  platform::SystemFiles files_{std::chrono::milliseconds(100)};
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(ReportTest, CommandLineErrorsShowTheUsageAndExitWithTwo) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
      {{}, "no home folder"},
      {{""}, "the home folder is empty"},
      {{"HOME"}, "no command after the home folder"},
      {{"HOME", "today"}, "unknown command today"},
      {{"HOME", "yesterday", "extra"}, "yesterday takes no argument, got extra"},
      {{"HOME", "day"}, "day takes one date (YYYY-MM-DD or mm-dd-yyyy)"},
      {{"HOME", "day", "2026-02-30"},
       "unknown date \"2026-02-30\": give a day of the calendar as YYYY-MM-DD or mm-dd-yyyy"},
      {{"HOME", "day", "22.12.2026"},
       "unknown date \"22.12.2026\": give a day of the calendar as YYYY-MM-DD or mm-dd-yyyy"},
      {{"HOME", "top"}, "top takes one number: how many callers"},
      {{"HOME", "top", "ten"}, "bad number \"ten\" for top: give a whole number from 1 to 99999"},
      {{"HOME", "top", "0"}, "bad number \"0\" for top: give a whole number from 1 to 99999"},
      {{"HOME", "top", "-3"}, "unknown option -3"},
      {{"HOME", "top", "100000"},
       "bad number \"100000\" for top: give a whole number from 1 to 99999"},
      {{"HOME", "top", "1e3"}, "bad number \"1e3\" for top: give a whole number from 1 to 99999"},
      {{"HOME", "top", "10", "--days"}, "--days needs a number of days"},
      {{"HOME", "top", "10", "--days", "30x"},
       "bad number \"30x\" for --days: give a whole number from 1 to 99999"},
      {{"HOME", "top", "10", "--days", "7", "--days", "7"}, "only one --days is allowed"},
      {{"HOME", "yesterday", "--days", "7"}, "--days goes with top and json"},
      {{"HOME", "json", "--time"}, "--time goes with yesterday and day"},
      {{"HOME", "json", "-o"}, "-o needs a file name"},
      {{"HOME", "json", "-o", "A", "-o", "B"}, "only one -o is allowed"},
      {{"HOME", "json", "--colour"}, "unknown option --colour"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    EXPECT_EQ(Report(row.args, false), kReportBadInput);
    EXPECT_EQ(err_.str(), "tallyday-report: " + row.message + "\n" + std::string(kReportUsage));
    EXPECT_EQ(out_.str(), "");
  }
  EXPECT_EQ(Report({"--help"}, false), 0);
  EXPECT_EQ(out_.str(), kReportUsage);
  // Options may come anywhere; "--" ends them.
  EXPECT_EQ(ParseReportCommandLine({"-o", "OUT", "HOME", "top", "--days", "7", "5"}).action,
            ReportAction::Write);
  EXPECT_EQ(ParseReportCommandLine({"--", "-HOME", "json"}).options.homeDir, "-HOME");
}

TEST_F(ReportTest, BadInputOfTheHomeFolderIsAClearMessageAndExitTwo) {
  const std::string home = dir_.path().string();
  const std::string missing = dir_.File("NOWHERE");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
      {"a missing home folder",
       {missing, "yesterday"},
       "no home folder " + missing + " (cannot read " +
           platform::HomeFile(missing, "TALLYDAY.CFG") + ")"},
      {"a missing home folder, for JSON",
       {missing, "json"},
       "no home folder " + missing + " (cannot read " +
           platform::HomeFile(missing, "TALLYDAY.DAT") + ")"},
      {"a date after today",
       {home, "day", "2026-12-23"},
       "unknown date 2026-12-23: it is after today, 2026-12-22"},
      {"an output folder that is not there",
       {home, "json", "-o", dir_.File("NOWHERE/x.json")},
       "cannot write " + dir_.File("NOWHERE/x.json") +
           ": Path Not Found:  " + dir_.File("NOWHERE/x.json")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Report(row.args, false), kReportBadInput);
    EXPECT_EQ(err_.str(), "tallyday-report: " + row.message + "\n");
    EXPECT_EQ(out_.str(), "");
  }
  std::filesystem::remove(dir_.File("TALLYDAY.CFG"));
  const std::string config = platform::HomeFile(home, "TALLYDAY.CFG");
  EXPECT_EQ(Report({"top", "5"}), kReportBadInput);
  EXPECT_EQ(err_.str(),
            "tallyday-report: cannot read " + config + ": File " + config + " not found\n");
  EXPECT_FALSE(std::filesystem::exists(missing));

  // Standard output that takes nothing, as with a full disk behind it.
  std::ostringstream closed;
  closed.setstate(std::ios::badbit);
  std::ostringstream err;
  EXPECT_EQ(RunReport({home, "json"}, files_, clock_, {closed, err}), kReportBadInput);
  EXPECT_EQ(err.str(), "tallyday-report: cannot write standard output\n");
}

TEST_F(ReportTest, AReportCreatesNothingAndAHomeWithoutDaysHasNone) {
  const std::vector<std::string> before = test::Listing(dir_.path());
  EXPECT_EQ(Report({"json"}), 0);
  EXPECT_EQ(out_.str(), "{\n  \"today\": \"2026-12-22\",\n  \"days\": []\n}\n");
  EXPECT_EQ(Report({"yesterday"}), 0);
  EXPECT_EQ(Report({"top", "10"}), 0);
  EXPECT_EQ(test::Listing(dir_.path()), before);
}

TEST_F(ReportTest, ADateKeptTwiceIsTheLaterOnesAndTheDatabasesDayIsItsOwn) {
  // The clock was set back once, so the 20th was kept twice; and a run died after keeping the
  // 21st, before it emptied the database, which still holds that day (with Mary once more).
  dir_.Write("TALLYDAY.HST", HistoryHeaderBytes("12-20-2026", 1) + kKate +
                                 HistoryHeaderBytes("12-21-2026", 1) + kMary +
                                 HistoryHeaderBytes("12-20-2026", 2) + kKate + kMary);
  dir_.Write("TALLYDAY.DAT", HeaderBytes("12-21-2026") + kMary + kKate);
  ASSERT_EQ(Report({"json"}), 0);
  const test::JsonTotals both = {"2", "3", "14", "0", "0", "0", "0", "0"};
  EXPECT_TRUE(
      SameBytes(test::ExpectedJson("2026-12-22", {{"2026-12-21", {kMaryJson, kKateJson}, both},
                                                  {"2026-12-20", {kKateJson, kMaryJson}, both}}),
                out_.str()));
  EXPECT_EQ(err_.str(), "");
}

TEST_F(ReportTest, DamageIsNamedAndATornLastBlockGivesItsWholeRecords) {
  const std::string day20 = HistoryHeaderBytes("12-20-2026", 1) + kKate;
  const std::string day21 = HistoryHeaderBytes("12-21-2026", 1) + kMary;
  const std::string hst = platform::HomeFile(dir_.path().string(), "TALLYDAY.HST");
  const std::string mary = MaryOn21();

  // A block cut short, as a crash leaves an append or a sysop cuts the file: its whole record is
  // the day, and the report names the day and what was cut.
  dir_.Write("TALLYDAY.HST",
             day20 + HistoryHeaderBytes("12-21-2026", 3) + kMary + kKate.substr(0, 30));
  EXPECT_EQ(Report({"yesterday"}), kReportBadInput);
  EXPECT_TRUE(SameBytes(mary, out_.str()));
  EXPECT_EQ(err_.str(), "tallyday-report: " + hst +
                            ": the day 12-21-2026 at byte 130 is cut 100 bytes short: 1 of its 3 "
                            "callers are whole\n");

  // Damage: the report says where, goes on with the days it can read, and exits with 2.
  dir_.Write("TALLYDAY.HST", day20 + std::string(70, '#') + day21 + "xyz");
  EXPECT_EQ(Report({"yesterday"}), kReportBadInput);
  EXPECT_TRUE(SameBytes(mary, out_.str()));
  EXPECT_EQ(err_.str(), "tallyday-report: " + hst +
                            ": skipped 70 bytes at byte 130 that hold no whole day\n" +
                            "tallyday-report: " + hst +
                            ": the last 3 bytes, from byte 330, are less than a "
                            "record\n");
  EXPECT_EQ(Report({"day", "2026-12-20", "-o", dir_.File("DAY20.BBS")}), kReportBadInput);
  EXPECT_NE(dir_.Read("DAY20.BBS").find("Kate Morris"), std::string::npos);
}

// A damaged database can hold flags other than 0 and 1. The day's bulletin adds them up as they
// stand, and the JSON's totals are the bulletin's: one day, one set of totals.
TEST_F(ReportTest, ADamagedDayHasTheSameTotalsInItsBulletinAndItsJson) {
  dir_.Write(
      "TALLYDAY.DAT",
      HeaderBytes("12-21-2026") +
          RecordBytes({.name = "Ann Lee", .calls = 1, .minutes = 3, .carrierDropped = 2}) +
          RecordBytes(
              {.name = "Bob King", .calls = 1, .minutes = 4, .carrierDropped = 1, .newUser = 3}));
  ASSERT_EQ(Report({"yesterday"}), 0);
  EXPECT_TRUE(SameBytes(
      test::ExpectedBulletin(
          test::ColorsOf(test::Board::Wildcat), Blanks(33) + "Night Owl" + Blanks(35),
          Blanks(24) + "Monday, December 21st, 2026" + Blanks(26), TimeMode::Baud,
          {{Fit("Ann Lee", 21), Blanks(21), "Local", "    1", "   3", "  0", "  0", "  0", "    "},
           {Fit("Bob King", 21), Blanks(21), "Local", "    1", "   4", "  0", "  0", "  0",
            "  C "}},
          {" 0", " 7", "2   ", "3   ", "0   ", "0   ", "0   ", "3   "}),
      out_.str()));
  ASSERT_EQ(Report({"json"}), 0);
  EXPECT_TRUE(SameBytes(
      test::ExpectedJson("2026-12-22",
                         {{"2026-12-21",
                           {{"Ann Lee", "", "", "0", "1", "3", "0", "0", "0", "false", "false"},
                            {"Bob King", "", "", "0", "1", "4", "0", "0", "0", "true", "false"}},
                           {"2", "2", "7", "0", "0", "0", "3", "3"}}}),
      out_.str()));
}

// The -o file takes the place of the old one as the day's bulletin does: its bytes flushed before
// the rename, and the rename flushed with its folder, so that a power cut after the report keeps
// the new file whole under its name.
TEST_F(ReportTest, TheOutputFileIsFlushedRenamedAndItsFolderFlushed) {
  dir_.Write("TALLYDAY.DAT", HeaderBytes("12-21-2026") + kMary);
  dir_.Write("REPORT.OUT", "the report before");
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"yesterday"}, {"top", "3"}, {"json"}}) {
    SCOPED_TRACE(command.front());
    test::RecordingFiles recording(files_);
    std::vector<std::string> args = {dir_.path().string()};
    args.insert(args.end(), command.begin(), command.end());
    args.insert(args.end(), {"-o", dir_.File("REPORT.OUT")});
    ASSERT_EQ(RunReport(args, recording, clock_, {out_, err_}), 0) << err_.str();
    std::vector<std::string> output;
    for (const std::string& entry : recording.Journal()) {
      if (entry.find("REPORT.OUT") != std::string::npos) output.push_back(entry);
    }
    EXPECT_EQ(output, (std::vector<std::string>{"open REPORT.OUT replacement", "write REPORT.OUT",
                                                "flush REPORT.OUT", "commit REPORT.OUT",
                                                "flush folder of REPORT.OUT", "close REPORT.OUT"}));
    EXPECT_NE(dir_.Read("REPORT.OUT").find("Mary Jones"), std::string::npos);
  }
}

// Days that wait for the history in TALLYDAY.HSP are stored days like the history's; a date in
// both is the waiting file's, and TALLYDAY.DAT's day is its own over both.
TEST_F(ReportTest, DaysWaitingForTheHistoryAreReportedWithIt) {
  const std::string hsp = platform::HomeFile(dir_.path().string(), "TALLYDAY.HSP");
  dir_.Write("TALLYDAY.HST", HistoryHeaderBytes("12-20-2026", 1) + kKate +
                                 HistoryHeaderBytes("12-21-2026", 1) + kKate);
  dir_.Write("TALLYDAY.HSP", HistoryHeaderBytes("12-21-2026", 1) + kMary);
  EXPECT_EQ(Report({"yesterday"}), 0);
  EXPECT_TRUE(SameBytes(MaryOn21(), out_.str()));
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(Report({"day", "2026-12-20"}), 0);
  EXPECT_NE(out_.str().find("Kate Morris"), std::string::npos);

  dir_.Write("TALLYDAY.DAT", HeaderBytes("12-21-2026") + kKate);
  EXPECT_EQ(Report({"yesterday"}), 0);
  EXPECT_EQ(out_.str().find("Mary Jones"), std::string::npos);

  // Its damage is named as the history's is.
  std::filesystem::remove(dir_.File("TALLYDAY.DAT"));
  dir_.Write("TALLYDAY.HSP", "xyz" + HistoryHeaderBytes("12-21-2026", 1) + kMary);
  EXPECT_EQ(Report({"yesterday"}), kReportBadInput);
  EXPECT_TRUE(SameBytes(MaryOn21(), out_.str()));
  EXPECT_EQ(err_.str(),
            "tallyday-report: " + hsp + ": skipped 3 bytes at byte 0 that hold no whole day\n");
}

}  // namespace
}  // namespace tally
