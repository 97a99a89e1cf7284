#include "report/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/calendar.h"
#include "daily/caller_record.h"
#include "daily/date_line.h"
#include "daily/history.h"
#include "platform/failure.h"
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
#include "view/display_text.h"
#include "view/html_page.h"
#include "view/terminal_text.h"
#include "view/view.h"

namespace tally {
namespace {

using test::Blanks;
using test::Fit;
using test::HeaderBytes;
using test::HistoryHeaderBytes;
using test::kBar;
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

// The history's block of the day `dayNumber` with `records`.
std::string Block(int dayNumber, const std::string& records) {
  return HistoryHeaderBytes(platform::FormatDate(DateOfDay(dayNumber)),
                            static_cast<int>(records.size() / kRecordSize)) +
         records;
}

// A day of `calls` calls, and as many minutes, in records of 32767 at most, a count's most.
std::string DayOfCalls(std::int64_t calls) {
  std::string records;
  for (int caller = 1; calls > 0; ++caller) {
    const auto some = static_cast<std::int16_t>(std::min<std::int64_t>(calls, 32767));
    records +=
        RecordBytes({.name = "Caller " + std::to_string(caller), .calls = some, .minutes = some});
    calls -= some;
  }
  return records;
}

// The text of each line of a bulletin as the viewer reads it, colour codes left out: the screen
// clear's line is empty and the pause code's holds the code.
std::vector<std::string> VisibleLines(const std::string& bulletin) {
  std::vector<std::string> lines(1);
  for (const DisplayPiece& piece : TranslateDisplay(bulletin, DetectCodeSet(bulletin))) {
    if (piece.kind == PieceKind::LineEnd) {
      lines.emplace_back();
    } else if (piece.kind != PieceKind::Clear) {
      lines.back() += piece.text;
    }
  }
  EXPECT_EQ(lines.back(), "") << "the last line ends";
  lines.pop_back();
  return lines;
}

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

TEST_F(ReportTest, CommandLineErrorsAreNamedAndExitWithTwo) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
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
      {{"HOME", "yesterday", "--days", "7"}, "--days goes with top, chart and json"},
      {{"HOME", "top", "10", "--by"},
       "--by needs a measure: calls, minutes, messages, uploads or downloads"},
      {{"HOME", "top", "10", "--by", "Uploads"},
       "unknown measure \"Uploads\": give one of calls, minutes, messages, uploads or downloads"},
      {{"HOME", "top", "10", "--by", "calls", "--by", "minutes"}, "only one --by is allowed"},
      {{"HOME", "chart", "--by", "calls"}, "--by goes with top"},
      {{"HOME", "json", "--by", "calls"}, "--by goes with top"},
      {{"HOME", "chart", "7"}, "chart takes no argument, got 7"},
      {{"HOME", "chart", "--days", "367"}, "a chart takes at most 366 days, not 367"},
      {{"HOME", "chart", "--time"}, "--time goes with yesterday, day and last"},
      {{"HOME", "json", "--time"}, "--time goes with yesterday, day and last"},
      {{"HOME", "last"}, "last takes one number: how many calls"},
      {{"HOME", "last", "0"}, "bad number \"0\" for last: give a whole number from 1 to 999"},
      {{"HOME", "last", "1000"}, "bad number \"1000\" for last: give a whole number from 1 to 999"},
      {{"HOME", "last", "5", "--days", "7"}, "--days goes with top, chart and json"},
      {{"HOME", "last", "5", "--by", "calls"}, "--by goes with top"},
      {{"HOME", "json", "--json"}, "--json goes with last (json is a command of its own)"},
      {{"HOME", "last", "5", "--json", "--time"}, "--time goes with the bulletin, not --json"},
      {{"HOME", "json", "-o"}, "-o needs a file name"},
      {{"HOME", "json", "-o", "A", "-o", "B"}, "only one -o is allowed"},
      {{"HOME", "json", "--colour"}, "unknown option --colour"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    EXPECT_EQ(Report(row.args, false), kReportBadInput);
    EXPECT_EQ(err_.str(), "tallyday-report: " + row.message + "\n" + std::string(kSeeReportHelp));
    EXPECT_EQ(out_.str(), "");
  }
  EXPECT_EQ(Report({"--help"}, false), 0);
  EXPECT_EQ(out_.str(), kReportUsage);
  // Options may come anywhere; "--" ends them.
  EXPECT_EQ(ParseReportCommandLine({"-o", "OUT", "HOME", "top", "--days", "7", "5"}).action,
            ReportAction::Write);
  EXPECT_EQ(ParseReportCommandLine({"--", "-HOME", "json"}).options.homeDir, "-HOME");
  const struct {
    std::vector<std::string> args;
    ReportKind kind;
    Measure measure;
    std::optional<int> days;
  } good[] = {
      {{"HOME", "top", "10"}, ReportKind::Top, Measure::Calls, std::nullopt},
      {{"HOME", "top", "10", "--by", "calls"}, ReportKind::Top, Measure::Calls, std::nullopt},
      {{"HOME", "top", "10", "--by", "minutes"}, ReportKind::Top, Measure::Minutes, std::nullopt},
      {{"HOME", "--by", "messages", "top", "3"}, ReportKind::Top, Measure::Messages, std::nullopt},
      {{"HOME", "top", "3", "--by", "uploads", "--days", "7"},
       ReportKind::Top,
       Measure::Uploads,
       7},
      {{"HOME", "top", "3", "--by", "downloads"},
       ReportKind::Top,
       Measure::Downloads,
       std::nullopt},
      {{"HOME", "chart"}, ReportKind::Chart, Measure::Calls, std::nullopt},
      {{"HOME", "chart", "--days", "366"}, ReportKind::Chart, Measure::Calls, 366},
      {{"HOME", "chart", "--days", "1"}, ReportKind::Chart, Measure::Calls, 1},
  };
  for (const auto& row : good) {
    SCOPED_TRACE(row.args[1] + " " + row.args.back());
    const ReportCommand command = ParseReportCommandLine(row.args);
    ASSERT_EQ(command.action, ReportAction::Write) << command.error;
    EXPECT_EQ(command.options.kind, row.kind);
    EXPECT_EQ(command.options.measure, row.measure);
    EXPECT_EQ(command.options.days, row.days);
  }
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

  // Cut inside its first record: no caller of it is whole, and the files hold no such day.
  dir_.Write("TALLYDAY.HST", day20 + HistoryHeaderBytes("12-21-2026", 3) + kMary.substr(0, 30));
  EXPECT_EQ(Report({"json"}), kReportBadInput);
  EXPECT_TRUE(SameBytes(
      test::ExpectedJson("2026-12-22",
                         {{"2026-12-20", {kKateJson}, {"1", "2", "9", "0", "0", "0", "0", "0"}}}),
      out_.str()));
  EXPECT_EQ(err_.str(), "tallyday-report: " + hst +
                            ": the day 12-21-2026 at byte 130 is cut 165 bytes short: 0 of its 3 "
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

// A day inside the days the files hold that no block keeps is a day nobody called; a day before
// the first of them is not in the history, and the report says what the files hold instead.
TEST_F(ReportTest, ADayBeforeTheHistoryIsToldFromADayNobodyCalled) {
  const std::string none = "No one called that day.";
  const struct {
    const char* what;
    std::string history;
    std::string waiting;
    std::string database;
    std::string day;
    std::string error;  // empty: the day's bulletin
  } rows[] = {
      {"a day between two kept days", HistoryHeaderBytes("12-18-2026", 1) + kKate, "",
       HeaderBytes("12-20-2026") + kMary, "2026-12-19", ""},
      {"a day after the last, today", HistoryHeaderBytes("12-18-2026", 1) + kKate, "",
       HeaderBytes("12-20-2026") + kMary, "2026-12-22", ""},
      {"the day before the first", HistoryHeaderBytes("12-18-2026", 1) + kKate, "",
       HeaderBytes("12-20-2026") + kMary, "2026-12-17",
       "that day is not in the history (it holds 12-18-2026 to 12-20-2026)"},
      {"a day that waits is held", HistoryHeaderBytes("12-18-2026", 1) + kKate,
       HistoryHeaderBytes("12-15-2026", 1) + kMary, "", "2026-12-14",
       "that day is not in the history (it holds 12-15-2026 to 12-18-2026)"},
      {"the database's day alone", "", "", HeaderBytes("12-20-2026") + kMary, "12-19-2026",
       "that day is not in the history (it holds 12-20-2026 to 12-20-2026)"},
      {"no day at all", "", "", "", "2026-12-21",
       "that day is not in the history (it holds no day)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    for (const char* name : {"TALLYDAY.HST", "TALLYDAY.HSP", "TALLYDAY.DAT", "DAY.BBS"}) {
      std::filesystem::remove(dir_.File(name));
    }
    if (!row.history.empty()) dir_.Write("TALLYDAY.HST", row.history);
    if (!row.waiting.empty()) dir_.Write("TALLYDAY.HSP", row.waiting);
    if (!row.database.empty()) dir_.Write("TALLYDAY.DAT", row.database);
    dir_.Write("DAY.BBS", "the last one");
    const int status = Report({"day", row.day, "-o", dir_.File("DAY.BBS")});
    if (row.error.empty()) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(err_.str(), "");
      EXPECT_NE(dir_.Read("DAY.BBS").find(none), std::string::npos);
    } else {
      EXPECT_EQ(status, kReportBadInput);
      EXPECT_EQ(err_.str(), "tallyday-report: " + row.error + "\n");
      EXPECT_EQ(dir_.Read("DAY.BBS"), "the last one");
    }
  }
}

// Twenty callers a day for the 6000 days up to yesterday: 8 MB.
const std::string& LongHistory() {
  static const std::string history =
      test::LongHistory(DateOfDay(DayNumber({2026, 12, 21}) - 5999), 6000, 20);
  return history;
}
constexpr std::size_t kLongBlock = 21 * kRecordSize;

// The report of a long history reads the days it shows, and shows what the same report shows of a
// short history holding those days: under the damage and the torn block that a history may hold,
// at its start, in its middle and at its end, and the days a clock set back kept twice.
TEST_F(ReportTest, OnALongHistoryAReportReadsTheDaysItShowsAndShowsThemAsOfAShortOne) {
  const std::string& long_ = LongHistory();
  const std::string twiceKept = test::LongHistory({2026, 12, 20}, 2, 3);
  const struct {
    const char* what;
    std::string history;
  } rows[] = {
      {"whole days", long_},
      {"damage at the start", std::string(500, '#') + long_},
      {"damage in the middle",
       long_.substr(0, 3000 * kLongBlock) + "xyz" + long_.substr(3000 * kLongBlock)},
      {"a torn last block", long_.substr(0, long_.size() - 200)},
      {"damage among the last days", long_.substr(0, long_.size() - 10 * kLongBlock) +
                                         std::string(70, '#') +
                                         long_.substr(long_.size() - 10 * kLongBlock)},
      {"the last two days kept twice", long_ + twiceKept},
  };
  const std::vector<std::vector<std::string>> reports = {{"yesterday"},
                                                         {"day", "2026-12-10"},
                                                         {"top", "10"},
                                                         {"top", "5", "--days", "7"},
                                                         {"json", "--days", "30"},
                                                         {"last", "5"},
                                                         {"last", "500", "--json"}};
  test::TempDir shortHome;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    dir_.Write("TALLYDAY.HST", row.history);
    dir_.Write("TALLYDAY.DAT", HeaderBytes("12-22-2026") + kMary + kKate);
    // The same days on a short history: the last 40 blocks and what follows them.
    const HistoryLayout layout = ScanHistory(row.history);
    const std::uint64_t cut = layout.blocks[layout.blocks.size() - 40].offset;
    shortHome.Write("TALLYDAY.HST", std::string_view(row.history).substr(cut));
    shortHome.Write("TALLYDAY.DAT", dir_.Read("TALLYDAY.DAT"));
    shortHome.Write("TALLYDAY.CFG", dir_.Read("TALLYDAY.CFG"));
    for (const std::vector<std::string>& report : reports) {
      SCOPED_TRACE(report.front() + " " + report[1 % report.size()] + " " + report.back());
      std::vector<std::string> args = {shortHome.path().string()};
      args.insert(args.end(), report.begin(), report.end());
      std::ostringstream shortOut, shortErr;
      const int shortStatus = RunReport(args, files_, clock_, {shortOut, shortErr});
      test::RecordingFiles recording(files_);
      args.front() = dir_.path().string();
      EXPECT_EQ(RunReport(args, recording, clock_, {out_, err_}), shortStatus);
      EXPECT_TRUE(SameBytes(shortOut.str(), out_.str()));
      // The same damage named, at other places: none of what lies before the period.
      const auto lines = [](const std::string& text) {
        return std::count(text.begin(), text.end(), '\n');
      };
      EXPECT_EQ(lines(err_.str()), lines(shortErr.str())) << err_.str();
      std::int64_t read = 0;
      for (const test::FileOperation& operation : recording.operations) {
        if (operation.kind == test::FileOperation::Kind::Read && operation.name == "TALLYDAY.HST") {
          read += operation.size;
        }
      }
      EXPECT_LT(read, 2 * static_cast<std::int64_t>(kLongestBlock) + 1024 * 1024);
      out_.str("");
      err_.str("");
    }
  }
}

// The JSON goes out as its days are read, a piece at a time, and the -o file takes the place of
// the old one only once it is whole: a failure on the way keeps the old one and leaves no new file
// beside it.
TEST_F(ReportTest, TheJsonIsWrittenAsItsDaysAreReadAndTheOldFileKeptUntilTheNewIsWhole) {
  dir_.Write("TALLYDAY.HST", LongHistory());
  const std::string output = dir_.File("REPORT.OUT");
  const std::vector<std::string> args = {
      dir_.path().string(), "json", "--days", "400", "-o", output};
  ASSERT_EQ(Report({"json", "--days", "400"}), 0);
  const std::string document = out_.str();

  dir_.Write("REPORT.OUT", "the report before");
  test::RecordingFiles recording(files_);
  ASSERT_EQ(RunReport(args, recording, clock_, {out_, err_}), 0) << err_.str();
  EXPECT_TRUE(SameBytes(document, dir_.Read("REPORT.OUT")));
  // Written in pieces, with the days read between them; flushed, renamed and the rename flushed
  // once the last is written.
  const std::vector<std::string> journal = recording.Journal();
  std::vector<std::string> written;
  for (const std::string& entry : journal) {
    if (entry.find("REPORT.OUT") != std::string::npos) written.push_back(entry);
  }
  ASSERT_GT(written.size(), 10u);
  EXPECT_EQ(written.front(), "open REPORT.OUT replacement");
  EXPECT_EQ(std::vector<std::string>(written.end() - 4, written.end()),
            (std::vector<std::string>{"flush REPORT.OUT", "commit REPORT.OUT",
                                      "flush folder of REPORT.OUT", "close REPORT.OUT"}));
  EXPECT_TRUE(std::all_of(written.begin() + 1, written.end() - 4,
                          [](const std::string& entry) { return entry == "write REPORT.OUT"; }));
  const auto firstWrite = std::find(journal.begin(), journal.end(), "write REPORT.OUT");
  const auto lastWrite = std::find(journal.rbegin(), journal.rend(), "write REPORT.OUT").base();
  EXPECT_NE(std::find(firstWrite, lastWrite, "read TALLYDAY.HST"), lastWrite)
      << "the days are read before the document is written";

  // A read that fails once half the document is written: the file before it stays.
  const std::vector<std::string> listing = test::Listing(dir_.path());
  test::RecordingFiles failing(files_);
  failing.failWhen = [&](const test::FileOperation& operation) {
    const int written = static_cast<int>(std::count_if(
        failing.operations.begin(), failing.operations.end(), [](const test::FileOperation& done) {
          return done.kind == test::FileOperation::Kind::Write && done.name == "REPORT.OUT";
        }));
    return operation.kind == test::FileOperation::Kind::Read && operation.name == "TALLYDAY.HST" &&
                   written >= 3
               ? platform::kDiskMediaError
               : 0;
  };
  EXPECT_EQ(RunReport(args, failing, clock_, {out_, err_}), kReportFailed);
  const std::string history = dir_.File("TALLYDAY.HST");
  EXPECT_EQ(err_.str(), "tallyday-report: cannot read " + history + ": " +
                            platform::CodeMessage(platform::kDiskMediaError, history) + "\n");
  EXPECT_TRUE(SameBytes(document, dir_.Read("REPORT.OUT")));
  EXPECT_EQ(test::Listing(dir_.path()), listing);
}

// A history begun on the 21st covers the 21st and today: a report of a period says so, in its
// heading and its totals, and charts those days only. One that holds a day before the period
// covers all of it; with no day at all, the period asked for is named, and nobody called in it.
TEST_F(ReportTest, AReportOfAPeriodCoversTheDaysTheFilesHold) {
  const test::BoardColors colors = test::ColorsOf(test::Board::Wildcat);
  const std::string title = Blanks(33) + "Night Owl" + Blanks(35);
  dir_.Write("TALLYDAY.HST", HistoryHeaderBytes("12-21-2026", 1) + kMary);
  dir_.Write("TALLYDAY.DAT", HeaderBytes("12-22-2026") + kKate + kMary);
  const std::vector<test::TopRow> rows = {{"  1.", Fit("Mary Jones", 21), Fit("Portland, OR", 21),
                                           "    2", "    10", "    0", "   0", "   0"},
                                          {"  2.", Fit("Kate Morris", 21), Fit("Toronto, ON", 21),
                                           "    2", "     9", "    0", "   0", "   0"}};
  const test::TopTotals twoDays = {Fit("All 2 caller(s)", 21),
                                   Fit("in 2 day(s)", 21),
                                   "    4",
                                   "    19",
                                   "    0",
                                   "   0",
                                   "   0"};
  ASSERT_EQ(Report({"top", "10"}), 0) << err_.str();
  EXPECT_TRUE(SameBytes(
      test::ExpectedTopBulletin(
          colors, title,
          Blanks(7) + "Top 10 Callers from December 21st, 2026 to December 22nd, 2026" + Blanks(8),
          rows, twoDays),
      out_.str()));
  // By minutes; and by a measure nobody has, which says so.
  ASSERT_EQ(Report({"top", "10", "--by", "minutes"}), 0) << err_.str();
  EXPECT_TRUE(SameBytes(
      test::ExpectedTopBulletin(
          colors, title,
          Blanks(5) + "Top 10 Time Users from December 21st, 2026 to December 22nd, 2026" +
              Blanks(7),
          rows, twoDays),
      out_.str()));
  ASSERT_EQ(Report({"top", "10", "--by", "downloads"}), 0) << err_.str();
  EXPECT_TRUE(SameBytes(
      test::ExpectedTopBulletin(
          colors, title,
          Blanks(5) + "Top 10 Downloaders from December 21st, 2026 to December 22nd, 2026" +
              Blanks(6),
          {}, {}, Blanks(22) + "No one downloaded in these days." + Blanks(23)),
      out_.str()));
  ASSERT_EQ(Report({"chart"}), 0) << err_.str();
  std::vector<std::string> lines = VisibleLines(out_.str());
  ASSERT_EQ(lines.size(), 2u + 21u);
  EXPECT_EQ(lines[3], kBar + Blanks(7) +
                          "Calls per Day from December 21st, 2026 to December 22nd, 2026" +
                          Blanks(9) + kBar);
  EXPECT_EQ(lines[5].substr(0, 15), kBar + "Mon 12-21-2026");
  EXPECT_EQ(lines[6].substr(0, 15), kBar + "Tue 12-22-2026");
  EXPECT_EQ(lines[20], kBar + Blanks(15) + "Callers: 2   Calls: 4   Minutes: 19   Days: 2" +
                           Blanks(17) + kBar);

  // A day before the period: the whole period is covered, the days nobody called included.
  dir_.Write("TALLYDAY.HST", HistoryHeaderBytes("11-01-2026", 1) + kKate +
                                 HistoryHeaderBytes("12-21-2026", 1) + kMary);
  ASSERT_EQ(Report({"top", "10", "--days", "7"}), 0) << err_.str();
  EXPECT_NE(out_.str().find("Top 10 Callers from December 16th, 2026 to December 22nd, 2026"),
            std::string::npos);
  EXPECT_NE(out_.str().find(Fit("in 7 day(s)", 21)), std::string::npos);
  ASSERT_EQ(Report({"chart"}), 0) << err_.str();
  lines = VisibleLines(out_.str());
  ASSERT_EQ(lines.size(), 30u + 21u);
  EXPECT_EQ(lines[5].substr(0, 15), kBar + "Mon 11-23-2026");
  EXPECT_EQ(lines[5].substr(15), kBar + Blanks(54) + kBar + "      0" + kBar);

  // No day at all.
  std::filesystem::remove(dir_.File("TALLYDAY.HST"));
  std::filesystem::remove(dir_.File("TALLYDAY.DAT"));
  ASSERT_EQ(Report({"top", "10"}), 0) << err_.str();
  EXPECT_TRUE(SameBytes(
      test::ExpectedTopBulletin(
          colors, title,
          Blanks(7) + "Top 10 Callers from November 23rd, 2026 to December 22nd, 2026" + Blanks(8),
          {}),
      out_.str()));
  ASSERT_EQ(Report({"chart"}), 0) << err_.str();
  EXPECT_TRUE(SameBytes(
      test::ExpectedChartBulletin(
          colors, title,
          Blanks(7) + "Calls per Day from November 23rd, 2026 to December 22nd, 2026" + Blanks(9),
          {}),
      out_.str()));
}

// Every line of the chart, from its first box top to its last box bottom, is 79 columns once the
// colour codes are left out, for a period of 1, 7, 30 and 366 days whose busiest day had 1 call or
// 40,000; its second day nobody called (it is in no file), and its third had 1 call. The weekday
// of a year of such days takes the widest count.
TEST_F(ReportTest, EveryLineOfTheChartIs79ColumnsForAnyPeriodAndAnyBusiestDay) {
  const int today = DayNumber(test::Dec22());
  for (const int days : {1, 7, 30, 366}) {
    for (const std::int64_t busiest : {1, 40000}) {
      SCOPED_TRACE(std::to_string(days) + " days, the busiest of " + std::to_string(busiest));
      const int first = today - (days - 1);
      // The day before the period is kept, so that the chart covers all of it.
      std::string history = Block(first - 1, DayOfCalls(3));
      std::vector<std::int64_t> calls;
      for (int day = first; day < today; ++day) {
        const int i = day - first;
        calls.push_back(i == 1 ? 0 : i == 2 ? 1 : 1 + (i * 7919) % busiest);
        if (calls.back() > 0) history += Block(day, DayOfCalls(calls.back()));
      }
      calls.push_back(busiest);
      dir_.Write("TALLYDAY.HST", history);
      dir_.Write("TALLYDAY.DAT", HeaderBytes("12-22-2026") + DayOfCalls(busiest));
      ASSERT_EQ(Report({"chart", "--days", std::to_string(days)}), 0) << err_.str();

      const std::vector<std::string> lines = VisibleLines(out_.str());
      ASSERT_EQ(lines.size(), static_cast<std::size_t>(days) + 21u);
      EXPECT_EQ(lines.front(), "");
      EXPECT_EQ(lines.back(), "@PAUSE@");
      for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_EQ(lines[i].size(), 79u) << lines[i];
      }
      for (int i = 0; i < days; ++i) {
        SCOPED_TRACE("day " + std::to_string(i + 1));
        const platform::LocalTime date = DateOfDay(first + i);
        const std::string& line = lines[5 + static_cast<std::size_t>(i)];
        EXPECT_EQ(line.substr(0, 16), kBar + std::string(WeekdayName(Weekday(date))).substr(0, 3) +
                                          " " + platform::FormatDate(date) + kBar);
        const std::string count = std::to_string(calls[static_cast<std::size_t>(i)]);
        EXPECT_EQ(line.substr(70),
                  kBar + Blanks(7 - static_cast<int>(count.size())) + count + kBar);
        const std::string bar = line.substr(16, 54);
        if (calls[static_cast<std::size_t>(i)] == busiest) {
          EXPECT_EQ(bar, test::ChartBar(54));
        } else if (calls[static_cast<std::size_t>(i)] == 0) {
          EXPECT_EQ(bar, Blanks(54));
        } else if (calls[static_cast<std::size_t>(i)] == 1) {
          EXPECT_EQ(bar, test::ChartBar(0, true));  // 1 of 40,000: the least bar there is
        }
      }
    }
  }
  // A day nobody called: the line that says so fits too.
  dir_.Write("TALLYDAY.HST", Block(today - 5, DayOfCalls(3)));
  std::filesystem::remove(dir_.File("TALLYDAY.DAT"));
  ASSERT_EQ(Report({"chart", "--days", "1"}), 0) << err_.str();
  const std::vector<std::string> lines = VisibleLines(out_.str());
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[5], kBar + test::kCentredNoCalls + kBar);
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 79u) << lines[i];
}

// The chart as the board shows it, read back through tallyday-view: as text, in colour on a
// terminal, and as a web page.
TEST_F(ReportTest, TheChartReadBackThroughTheViewer) {
  dir_.Write("TALLYDAY.HST", HistoryHeaderBytes("12-20-2026", 1) + kKate +
                                 HistoryHeaderBytes("12-21-2026", 1) + kMary);
  dir_.Write("TALLYDAY.DAT", HeaderBytes("12-22-2026") + kMary + kKate);
  ASSERT_EQ(Report({"chart", "--days", "3", "-o", dir_.File("CHART.BBS")}), 0) << err_.str();

  const auto repeat = [](std::string_view glyph, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += glyph;
    return text;
  };
  const std::string h77 = repeat("─", 77);
  const std::string rule = repeat("─", 14) + "┬" + repeat("─", 54) + "┬" + repeat("─", 7);
  const std::string end = repeat("─", 14) + "┴" + repeat("─", 54) + "┴" + repeat("─", 7);
  const auto row = [&](const std::string& label, int blocks, const std::string& count) {
    return "│" + label + "│" + repeat("█", blocks) + Blanks(54 - blocks) + "│" + count + "│\n";
  };
  const std::string text =
      "\n"
      "┌" +
      h77 + "┐\n" + "│" + Blanks(33) + "Night Owl" + Blanks(35) + "│\n" + "│" + Blanks(7) +
      "Calls per Day from December 20th, 2026 to December 22nd, 2026" + Blanks(9) + "│\n" + "├" +
      rule + "┤\n" + row("Sun 12-20-2026", 36, "      2") + row("Mon 12-21-2026", 18, "      1") +
      row("Tue 12-22-2026", 54, "      3") + "└" + end + "┘\n" + "┌" + h77 + "┐\n" + "│" +
      Blanks(5) + "Calls per Weekday from December 20th, 2026 to December 22nd, 2026" + Blanks(7) +
      "│\n" + "├" + rule + "┤\n" + row("Monday        ", 18, "      1") +
      row("Tuesday       ", 54, "      3") + row("Wednesday     ", 0, "      0") +
      row("Thursday      ", 0, "      0") + row("Friday        ", 0, "      0") +
      row("Saturday      ", 0, "      0") + row("Sunday        ", 36, "      2") + "└" + end +
      "┘\n" + "┌" + h77 + "┐\n" + "│" + Blanks(15) +
      "Callers: 2   Calls: 6   Minutes: 28   Days: 3" + Blanks(17) + "│\n" + "└" + h77 + "┘\n" +
      "[PAUSE]\n";
  std::ostringstream shown;
  std::ostringstream err;
  const auto view = [&](const std::vector<std::string>& args) {
    shown.str("");
    return RunView(args, files_, {shown, err, false});
  };
  ASSERT_EQ(view({dir_.File("CHART.BBS")}), 0) << err.str();
  EXPECT_TRUE(SameBytes(text, shown.str()));

  // The bars in the calls colour of line 10, dark cyan: ANSI's 36, and the page's class f3.
  ASSERT_EQ(view({"--ansi", dir_.File("CHART.BBS")}), 0) << err.str();
  EXPECT_NE(shown.str().find(AnsiColor(3, 0) + repeat("█", 54) + AnsiColor(8, 0) + "│"),
            std::string::npos)
      << shown.str();
  ASSERT_EQ(view({"--html", dir_.File("CHART.BBS")}), 0) << err.str();
  EXPECT_NE(shown.str().find("<title>Night Owl</title>"), std::string::npos);
  EXPECT_NE(shown.str().find("<span class=\"f3 b0\">" + repeat("█", 18) + Blanks(36) + "</span>"),
            std::string::npos)
      << shown.str();
  EXPECT_EQ(err.str(), "");
}

// One row of the last callers' bulletin, each cell at its full width: number 4 ("  1."), name and
// from 21, speed or time of call 5, day 14 ("Tue 12-22-2026"), the time of the call 7 (" 14:32 ").
struct LastRow {
  std::string number, name, from, timeOrBaud, day, time;
};

// The whole last callers' bulletin, built by hand line by line; no rows stands for the line that
// nobody has called yet.
std::string ExpectedLastBulletin(const test::BoardColors& b, std::string_view centredTitle,
                                 std::string_view centredHeading, TimeMode timeMode,
                                 const std::vector<LastRow>& rows) {
  using test::H;
  const std::string& f = b.frame;
  const std::string& w = b.white;
  const auto rule = [](char left, char join, char right) {
    return std::string(1, left) + H(4) + join + H(21) + join + H(21) + join + H(5) + join + H(14) +
           join + H(7) + right;
  };
  std::vector<std::string> lines = {
      "@CLS@",
      f + "\xDA" + H(77) + "\xBF" + w,
      f + kBar + b.title + std::string(centredTitle) + f + kBar + w,
      f + kBar + b.red + std::string(centredHeading) + f + kBar + w,
      f + "\xC3" + H(77) + "\xB4" + w,
      f + kBar + b.stat + "No.  " + b.name + "Name                  " + b.from +
          "From                  " + b.timeOrBaud +
          (timeMode == TimeMode::TimeOfCall ? "Time  " : "Baud  ") + b.calls + "Day            " +
          b.minutes + "Called " + f + kBar + w,
  };
  if (rows.empty()) {
    lines.push_back(f + "\xC3" + H(77) + "\xB4" + w);
    lines.push_back(f + kBar + b.red + Blanks(27) + "No one has called yet." + Blanks(28) + f +
                    kBar + w);
    lines.push_back(f + "\xC0" + H(77) + "\xD9" + w);
  } else {
    lines.push_back(f + rule('\xC3', '\xC2', '\xB4') + w);
    for (const LastRow& r : rows) {
      lines.push_back(f + kBar + b.stat + r.number + f + kBar + b.name + r.name + f + kBar +
                      b.from + r.from + f + kBar + b.timeOrBaud + r.timeOrBaud + f + kBar +
                      b.calls + r.day + f + kBar + b.minutes + r.time + f + kBar);
    }
    lines.push_back(f + rule('\xC0', '\xC1', '\xD9') + w);
  }
  lines.push_back(b.pause);
  return test::Joined(lines);
}

// A row of the last callers' bulletin as a caller sees it, codes left out: the caller, the day
// and the time of the call.
struct ShownCall {
  std::string name;
  std::string day;   // "Tue 12-22-2026"
  std::string time;  // "14:32"

  bool operator==(const ShownCall&) const = default;
};

void PrintTo(const ShownCall& call, std::ostream* out) {
  *out << call.name << " " << call.day << " " << call.time;
}

// The rows of `last N`'s bulletin: each numbered from 1, between bars, 79 columns.
std::vector<ShownCall> ShownCalls(const std::string& bulletin) {
  const std::vector<std::string> lines = VisibleLines(bulletin);
  std::vector<ShownCall> calls;
  for (std::size_t i = 7; i + 2 < lines.size(); ++i) {
    const std::string& line = lines[i];
    EXPECT_EQ(line.size(), 79u) << line;
    const std::string number = std::to_string(calls.size() + 1) + ".";
    EXPECT_EQ(line.substr(0, 6),
              kBar + Blanks(4 - static_cast<int>(number.size())) + number + kBar);
    std::string name = line.substr(6, 21);
    name.erase(name.find_last_not_of(' ') + 1);
    calls.push_back({name, line.substr(56, 14), line.substr(72, 5)});
  }
  return calls;
}

std::string Called(std::string name, std::string timeOfCall) {
  return RecordBytes({.name = std::move(name),
                      .from = "Salem, OR",
                      .timeOfCall = std::move(timeOfCall),
                      .calls = 1});
}

// The newest calls first, across the days: a day's by their time of call in either board's form,
// then by name (upper-cased); as many as asked for, or all there are.
TEST_F(ReportTest, TheLastCallersAreTheNewestCallsAcrossTheDays) {
  // The 18th in PCBoard's four digits; nobody called on the 19th; the 20th and 21st in Wildcat's
  // form, the 21st's last call a minute before midnight; today's first a minute after it, and two
  // at one minute, written out of the order of their names.
  const std::string history =
      Block(DayNumber({2026, 12, 18}), Called("Ann Lee", "0915 ") + Called("Bob King", "2210 ")) +
      Block(DayNumber({2026, 12, 20}), Called("Dee Fox", "08:05") + Called("Cy Dunn", "23:59")) +
      Block(DayNumber({2026, 12, 21}), Called("Eve Gray", "23:59"));
  const std::string today = HeaderBytes("12-22-2026") + Called("Fay Hill", "00:01") +
                            Called("Hal Judd", "13:00") + Called("gus Ives", "13:00");
  const std::vector<ShownCall> all = {
      {"gus Ives", "Tue 12-22-2026", "13:00"}, {"Hal Judd", "Tue 12-22-2026", "13:00"},
      {"Fay Hill", "Tue 12-22-2026", "00:01"}, {"Eve Gray", "Mon 12-21-2026", "23:59"},
      {"Cy Dunn", "Sun 12-20-2026", "23:59"},  {"Dee Fox", "Sun 12-20-2026", "08:05"},
      {"Bob King", "Fri 12-18-2026", "22:10"}, {"Ann Lee", "Fri 12-18-2026", "09:15"}};
  const struct {
    const char* what;
    std::string history;
    std::string database;
    int count;
    std::vector<ShownCall> shown;
  } rows[] = {
      {"fewer than the calls, cut inside a day", history, today, 3, {all.begin(), all.begin() + 3}},
      {"fewer, cut inside a day of the history", history, today, 5, {all.begin(), all.begin() + 5}},
      {"as many as the calls", history, today, 8, all},
      {"more than the calls", history, today, 999, all},
      {"no day in TALLYDAY.DAT", history, "", 2, {all[3], all[4]}},
      {"yesterday at 23:59, today at 00:01",
       Block(DayNumber({2026, 12, 21}), Called("Eve Gray", "23:59")),
       HeaderBytes("12-22-2026") + Called("Fay Hill", "00:01"),
       5,
       {all[2], all[3]}},
      {"PCBoard's midnight and its last minute, and a time that is no time last",
       Block(DayNumber({2026, 12, 21}), Called("Ann Lee", "0000 ") + Called("Bob King", "2359 ") +
                                            Called("Cy Dunn", "9x:99") +
                                            Called("Dee Fox", "1432 ")),
       "",
       10,
       {{"Bob King", "Mon 12-21-2026", "23:59"},
        {"Dee Fox", "Mon 12-21-2026", "14:32"},
        {"Ann Lee", "Mon 12-21-2026", "00:00"},
        {"Cy Dunn", "Mon 12-21-2026", "9x:99"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    dir_.Write("TALLYDAY.HST", row.history);
    dir_.Write("TALLYDAY.DAT", row.database);
    ASSERT_EQ(Report({"last", std::to_string(row.count)}), 0) << err_.str();
    EXPECT_EQ(ShownCalls(out_.str()), row.shown);
    EXPECT_EQ(err_.str(), "");
  }
}

// The bulletin whole, against one made by hand: the frame, colours and pause code of the day's
// bulletin, each caller's speed (or time of call), a damaged record shown as the day's bulletin
// shows it (its texts neutralised, its speed widening its cell); and the line that stands in for
// the table when nobody has called.
TEST_F(ReportTest, TheLastCallersBulletinIsTheHandMadeOne) {
  const test::BoardColors colors = test::ColorsOf(test::Board::Wildcat);
  const std::string title = Blanks(33) + "Night Owl" + Blanks(35);
  dir_.Write("TALLYDAY.HST",
             Block(DayNumber({2026, 12, 21}), kKate + RecordBytes({.name = "Bad\x01@Name",
                                                                   .from = "Nowhere\x7F",
                                                                   .timeOfCall = "25:00",
                                                                   .baud = INT32_MIN,
                                                                   .calls = 1})));
  dir_.Write("TALLYDAY.DAT", HeaderBytes("12-22-2026") + kMary);
  ASSERT_EQ(Report({"last", "10"}), 0) << err_.str();
  const std::vector<LastRow> rows = {
      {"  1.", Fit("Mary Jones", 21), Fit("Portland, OR", 21), " 9600", "Tue 12-22-2026",
       " 14:32 "},
      {"  2.", Fit("Kate Morris", 21), Fit("Toronto, ON", 21), "Local", "Mon 12-21-2026",
       " 22:10 "},
      {"  3.", Fit("Bad??Name", 21), Fit("Nowhere?", 21), "-2147M", "Mon 12-21-2026", " 25:00 "}};
  EXPECT_TRUE(
      SameBytes(ExpectedLastBulletin(colors, title, Blanks(29) + "The Last 3 Callers" + Blanks(30),
                                     TimeMode::Baud, rows),
                out_.str()));
  // With --time, each caller's time of call as the record holds it, into a file.
  ASSERT_EQ(Report({"last", "1", "--time", "-o", dir_.File("LAST.BBS")}), 0) << err_.str();
  EXPECT_TRUE(
      SameBytes(ExpectedLastBulletin(colors, title, Blanks(30) + "The Last Caller" + Blanks(32),
                                     TimeMode::TimeOfCall,
                                     {{"  1.", Fit("Mary Jones", 21), Fit("Portland, OR", 21),
                                       "14:32", "Tue 12-22-2026", " 14:32 "}}),
                dir_.Read("LAST.BBS")));
  EXPECT_EQ(out_.str(), "");

  std::filesystem::remove(dir_.File("TALLYDAY.HST"));
  std::filesystem::remove(dir_.File("TALLYDAY.DAT"));
  ASSERT_EQ(Report({"last", "10"}), 0) << err_.str();
  EXPECT_TRUE(
      SameBytes(ExpectedLastBulletin(colors, title, Blanks(30) + "The Last Callers" + Blanks(31),
                                     TimeMode::Baud, {}),
                out_.str()));
}

// Damage in the days the list reaches is named, and the calls it can read are shown; damage
// further back, which the list does not reach, is not read at all.
TEST_F(ReportTest, TheLastCallersNameTheDamageOfTheDaysTheyReach) {
  const std::string hst = platform::HomeFile(dir_.path().string(), "TALLYDAY.HST");
  const std::string day20 = Block(DayNumber({2026, 12, 20}), kKate);
  const std::string day21 = Block(DayNumber({2026, 12, 21}), kMary);
  dir_.Write("TALLYDAY.HST", day20 + std::string(70, '#') + day21 +
                                 HistoryHeaderBytes("12-22-2026", 3) + kMary + kKate.substr(0, 30));
  EXPECT_EQ(Report({"last", "10"}), kReportBadInput);
  EXPECT_EQ(ShownCalls(out_.str()), (std::vector<ShownCall>{
                                        {"Mary Jones", "Tue 12-22-2026", "14:32"},
                                        {"Mary Jones", "Mon 12-21-2026", "14:32"},
                                        {"Kate Morris", "Sun 12-20-2026", "22:10"},
                                    }));
  EXPECT_EQ(err_.str(), "tallyday-report: " + hst +
                            ": skipped 70 bytes at byte 130 that hold no whole day\n"
                            "tallyday-report: " +
                            hst +
                            ": the day 12-22-2026 at byte 330 is cut 100 bytes short: 1 of its 3 "
                            "callers are whole\n");
  // The two newest calls are after the skipped bytes: only the torn block is named.
  EXPECT_EQ(Report({"last", "2", "--json"}), kReportBadInput);
  EXPECT_EQ(err_.str(), "tallyday-report: " + hst +
                            ": the day 12-22-2026 at byte 330 is cut 100 bytes short: 1 of its 3 "
                            "callers are whole\n");
  // Today's calls are enough: the history is not looked at.
  dir_.Write("TALLYDAY.DAT", HeaderBytes("12-22-2026") + kKate);
  EXPECT_EQ(Report({"last", "1"}), 0);
  EXPECT_EQ(ShownCalls(out_.str()),
            (std::vector<ShownCall>{{"Kate Morris", "Tue 12-22-2026", "22:10"}}));
  EXPECT_EQ(err_.str(), "");
}

// `last N --json`: the calls newest first, each its day and its record's fields under the names
// the document gives them; days waiting for the history among them, over the history's.
TEST_F(ReportTest, TheLastCallsAsJson) {
  dir_.Write("TALLYDAY.HST",
             Block(DayNumber({2026, 12, 20}), kMary) + Block(DayNumber({2026, 12, 21}), kMary));
  dir_.Write("TALLYDAY.HSP", Block(DayNumber({2026, 12, 21}), kKate));
  ASSERT_EQ(Report({"last", "3", "--json"}), 0) << err_.str();
  EXPECT_EQ(out_.str(),
            "[\n"
            "  {\"date\": \"2026-12-21\", \"name\": \"Kate Morris\", \"from\": \"Toronto, ON\", "
            "\"timeOfCall\": \"2210\", \"baud\": 0, \"calls\": 2, \"minutes\": 9, \"messages\": 0, "
            "\"uploads\": 0, \"downloads\": 0, \"carrierDropped\": false, \"newUser\": false},\n"
            "  {\"date\": \"2026-12-20\", \"name\": \"Mary Jones\", \"from\": \"Portland, OR\", "
            "\"timeOfCall\": \"14:32\", \"baud\": 9600, \"calls\": 1, \"minutes\": 5, "
            "\"messages\": 0, \"uploads\": 0, \"downloads\": 0, \"carrierDropped\": false, "
            "\"newUser\": false}\n"
            "]\n");
  // No configuration is read for it, and no call is an empty array.
  std::filesystem::remove(dir_.File("TALLYDAY.CFG"));
  std::filesystem::remove(dir_.File("TALLYDAY.HST"));
  std::filesystem::remove(dir_.File("TALLYDAY.HSP"));
  ASSERT_EQ(Report({"last", "3", "--json"}), 0) << err_.str();
  EXPECT_EQ(out_.str(), "[]\n");
}

// A bad command line is told in its one line, and where the usage is; the usage itself is for
// --help and for a call with no argument at all.
TEST_F(ReportTest, ABadCommandLineIsOneLineAndThenWhereTheUsageIs) {
  EXPECT_EQ(Report({"HOME", "last", "ten"}, false), kReportBadInput);
  EXPECT_EQ(err_.str(),
            "tallyday-report: bad number \"ten\" for last: give a whole number from 1 to 999\n"
            "see tallyday-report --help\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(Report({}, false), kReportBadInput);
  EXPECT_EQ(err_.str(), kReportUsage);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(Report({"HOME", "last", "3", "--help"}, false), 0);
  EXPECT_EQ(out_.str(), kReportUsage);
  EXPECT_EQ(err_.str(), "");
}

}  // namespace
}  // namespace tally
