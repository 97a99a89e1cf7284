#include "logs/pcboard_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/paths.h"
#include "support/failure_code.h"
#include "support/log_builders.h"
#include "support/run_fixture.h"
#include "support/session_builders.h"

namespace tally {
namespace {

using test::CallerLine;
using test::CallerLog;
using test::DateLine;
using test::JohnDoeCallLines;
using test::SeparatorLine;

using PcboardLogTest = test::RunFixture;

// John Doe's call with its caller line replaced.
std::string WithCallerLine(const std::string& callerLine) {
  std::vector<std::string> lines = JohnDoeCallLines();
  lines[4] = callerLine;
  return CallerLog(lines);
}

// What John Doe's call gives, with the fields of the caller line replaced.
SessionRecord JohnDoe(std::string name = "JOHN DOE", std::string from = "DALLAS, TX",
                      std::int32_t baud = 2400) {
  return {.name = name,
          .from = from,
          .timeOfCall = "1447",
          .baud = baud,
          .minutes = 12,
          .uploads = 1,
          .downloads = 1,
          .carrierDropped = true,
          .sessionFound = true};
}

std::string Blanks(std::size_t count) {
  return std::string(count, ' ');
}

TEST_F(PcboardLogTest, GathersTheLastCall) {
  const std::string johnDoe = CallerLog(JohnDoeCallLines());
  std::string callerLineOverrun = CallerLine("JOHN DOE");  // its CR LF lost: runs on
  callerLineOverrun = callerLineOverrun + Blanks(64 - callerLineOverrun.size());
  std::vector<std::string> overrun = JohnDoeCallLines();
  overrun[4] = "(2400) (Q) DALLAS, TX";
  std::string overrunLog = CallerLog(overrun);
  overrunLog.insert(4 * 64, callerLineOverrun);
  std::vector<std::string> blankRun = JohnDoeCallLines();
  blankRun.insert(blankRun.begin() + 8, "");
  std::string blankRunLog = CallerLog(blankRun);
  blankRunLog.replace(8 * 64, 64, Blanks(64));  // a line of 64 blanks and no CR LF
  // The board logs a transfer that failed beside one that arrived, in any case.
  std::vector<std::string> transfers = JohnDoeCallLines();
  transfers.insert(transfers.begin() + 8,
                   {"(D) TELIX322.ZIP  Aborted using Z (B)  T/E=1  CPS=0",
                    "(U) HISCORE.TXT  ABORTED USING Y (B)  T/E=3  CPS=0",
                    "  (d) NODELIST.ZIP  aborted using X (B)  T/E=5  CPS=0",
                    "(D) QMODEM5.ZIP  Completed using Z (B)  T/E=0  CPS=2301",
                    "(U) ABORTED.TXT  Completed using Z (B)  T/E=0  CPS=2301"});
  const std::string transfersLog = CallerLog(transfers);

  const struct {
    std::string what;
    std::string log;
    SessionRecord expected;  // the name key aside
  } rows[] = {
      {"caller line, upload, download, lost carrier and minutes", johnDoe,
       JohnDoe("JOHN DOE", "DALLAS, TX" + Blanks(14))},
      {"node (3)", WithCallerLine(CallerLine("JANE ROE (33600) (Q) AUSTIN, TX", "3")),
       JohnDoe("JANE ROE", "AUSTIN, TX" + Blanks(10), 33600)},
      {"node (12)", WithCallerLine(CallerLine("JANE ROE (33600) (Q) AUSTIN, TX", "12")),
       JohnDoe("JANE ROE", "AUSTIN, TX" + Blanks(9), 33600)},
      // The "*" marks the caller as new; the city is what follows it.
      {"new user", WithCallerLine(CallerLine("JOHN DOE (2400) (Q) *DALLAS")),
       [] {
         SessionRecord s = JohnDoe("JOHN DOE", "DALLAS" + Blanks(17));
         s.newUser = true;
         return s;
       }()},
      {"new user whose city begins with a star",
       WithCallerLine(CallerLine("JOHN DOE (2400) (Q) **X")),
       [] {
         SessionRecord s = JohnDoe("JOHN DOE", "*X" + Blanks(21));
         s.newUser = true;
         return s;
       }()},
      {"aborted transfers count nothing, completed ones count", transfersLog,
       [] {
         SessionRecord s = JohnDoe("JOHN DOE", "DALLAS, TX" + Blanks(14));
         s.uploads = 2;
         s.downloads = 2;
         return s;
       }()},
      {"second ) in column 61",
       WithCallerLine(CallerLine("JOHN DOE (2400) (" + std::string(25, 'X') + ")*")),
       JohnDoe("JOHN DOE", "")},
      {"no speed number", WithCallerLine(CallerLine("JOHN DOE (Local) (Q) DALLAS")),
       JohnDoe("JOHN DOE", "DALLAS" + Blanks(17), 0)},
      {"speed rounded half to even", WithCallerLine(CallerLine("JOHN DOE (2400.5) (Q) DALLAS")),
       JohnDoe("JOHN DOE", "DALLAS" + Blanks(16), 2400)},
      {"long name cut to 21",
       WithCallerLine(CallerLine("BARTHOLOMEW Q. LONGNAME-SMYTHE (2400) (Q) X")),
       JohnDoe("BARTHOLOMEW Q. LONGNA", "X" + Blanks(1))},
      {"NUL and LF inside the line",
       WithCallerLine(CallerLine(std::string("JO\nHN\0DOE (2400) (Q) DALLAS", 27))),
       JohnDoe(std::string("JO\nHN\0DOE", 9), "DALLAS" + Blanks(17))},
      {"caller line without CR LF runs into the newer line", overrunLog,
       JohnDoe("JOHN DOE" + Blanks(13), "")},
      {"64 blanks without CR LF run into the newer line", blankRunLog,
       [] {
         SessionRecord s = JohnDoe("JOHN DOE", "DALLAS, TX" + Blanks(14));
         s.downloads = 2;
         return s;
       }()},
      {"end-of-file mark after the last line", johnDoe + "\x1A",
       JohnDoe("JOHN DOE", "DALLAS, TX" + Blanks(14))},
      {"three end-of-file marks", johnDoe + "\x1A\x1A\x1A",
       JohnDoe("JOHN DOE", "DALLAS, TX" + Blanks(14))},
      {"newest date line of yesterday",
       CallerLog({CallerLine("JOHN DOE (2400) (Q) DALLAS, TX", "", "12-21-26", "23:10"),
                  "(D) OLDER.ZIP", DateLine("12-21-26", "23:50", "Logoff"), "MINUTES USED: 5",
                  SeparatorLine()}),
       {.timeOfCall = "2350", .minutes = 5, .notToday = true}},
      {"the year is not compared",
       CallerLog({CallerLine("JOHN DOE (2400) (Q) DALLAS, TX", "", "12-22-25"),
                  DateLine("12-22-25", "14:47")}),
       {.name = "JOHN DOE",
        .from = "DALLAS, TX" + Blanks(14),
        .timeOfCall = "1447",
        .baud = 2400,
        .sessionFound = true}},
      {"64 bytes, one date line",
       CallerLog({DateLine("12-22-26", "14:47", "Logoff")}),
       {.timeOfCall = "1447"}},
      {"second separator ends the scan",
       CallerLog({CallerLine("MARY ROE (9600) (Q) TULSA, OK"), "(D) OLDER.ZIP", SeparatorLine(),
                  "(D) A.ZIP", "COMMENT TO SYSOP", SeparatorLine()}),
       {.messages = 1, .downloads = 1}},
      {"start of the log passed",
       CallerLog({"(D) A.ZIP", "(U) B.ZIP", "MINUTES USED: 3"}),
       {.minutes = 3, .uploads = 1, .downloads = 1}},
      {"older minutes line wins",
       CallerLog({CallerLine("JOHN DOE (2400) (Q) DALLAS"), "MINUTES USED: 7",
                  DateLine("12-22-26", "14:47"), "MINUTES USED: 12", SeparatorLine()}),
       {.name = "JOHN DOE",
        .from = "DALLAS" + Blanks(18),
        .timeOfCall = "1447",
        .baud = 2400,
        .minutes = 7,
        .sessionFound = true}},
      {"keywords in any case, blanks trimmed",
       CallerLog({"(d) a.zip", "  (U) B.ZIP", "minutes used: 9.5", "Carrier Lost", "Message left",
                  "Comment to sysop", "\t(D) TAB.ZIP", "MESSAGES", SeparatorLine()}),
       {.minutes = 9.5, .messages = 3, .uploads = 1, .downloads = 1, .carrierDropped = true}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    state_.session = {};
    state_.screen.row = 9;
    WriteLog(row.log);
    ASSERT_EQ(AnalyzePcboardLog(state_), Flow::Continue);
    EXPECT_EQ(state_.session, test::WithNameKey(row.expected));
  }
}

TEST_F(PcboardLogTest, ShowsItsStatusLinesAndLeavesTheUserFileOpen) {
  WriteLog(CallerLog(JohnDoeCallLines()));
  ASSERT_EQ(AnalyzePcboardLog(state_), Flow::Continue);
  EXPECT_EQ(screen_.Text(9, 3), "  \xFE Analyzing CallerLog...");
  EXPECT_EQ(screen_.Text(10, 3), "  \xFE Reading PCBoard's UserFile...");
  EXPECT_EQ(state_.screen.row, 11);
  EXPECT_NE(state_.boardFile, nullptr);
  EXPECT_EQ(state_.currentPath, state_.config.userFilePath);
  EXPECT_TRUE(dir_.Exists("USERS"));
}

// The lookup gets the name as the log gave it, not the 21 characters the database keeps of it.
TEST_F(PcboardLogTest, TheUserFileIsSearchedWithTheWholeName) {
  WriteUsers(test::UserRecord("CHRISTOPHER MONTGOMERY SR", "DENVER, CO") +
             test::UserRecord("CHRISTOPHER MONTGOMERY JR", "BOULDER, CO"));
  WriteLog(WithCallerLine(CallerLine("CHRISTOPHER MONTGOMERY JR (14400) (Q) *DENVER, CO")));
  ASSERT_EQ(AnalyzePcboardLog(state_), Flow::Continue);
  EXPECT_EQ(state_.session.name, "CHRISTOPHER MONTGOMER");
  EXPECT_EQ(state_.session.from, "BOULDER, CO" + Blanks(13));
  EXPECT_TRUE(state_.session.newUser);
}

TEST_F(PcboardLogTest, ReadsTheTailOfAHugeLogInAFewReads) {
  // A sparse log of 5 GiB whose last call is John Doe's: positions beyond 32 bits.
  const std::string call = CallerLog(JohnDoeCallLines());
  const std::int64_t size = (std::int64_t{5} << 30) + static_cast<std::int64_t>(call.size());
  {
    std::ofstream out(state_.logPath, std::ios::binary);
    out.seekp(size - static_cast<std::int64_t>(call.size()));
    out.write(call.data(), static_cast<std::streamsize>(call.size()));
  }
  ASSERT_EQ(std::filesystem::file_size(state_.logPath), static_cast<std::uintmax_t>(size));
  ASSERT_EQ(AnalyzePcboardLog(state_), Flow::Continue);
  EXPECT_EQ(state_.session, test::WithNameKey(JohnDoe("JOHN DOE", "DALLAS, TX" + Blanks(14))));
  EXPECT_LE(files_.reads["CALLER.LOG"], 3);
}

TEST_F(PcboardLogTest, FailsWithTheCodeOfTheFault) {
  const struct {
    std::string what;
    std::string log;
    int code;
  } rows[] = {
      {"50 bytes", std::string(50, 'x'), platform::kBadRecordNumber},
      {"63 bytes", CallerLog({"(D) A.ZIP"}).substr(1), platform::kBadRecordNumber},
      {"no ( after the name", WithCallerLine(CallerLine("JOHN DOE 2400 DALLAS")),
       platform::kOverflow},
      {"no ) after the speed", WithCallerLine(CallerLine("JOHN DOE (2400 DALLAS")),
       platform::kOverflow},
      {"no second )", WithCallerLine(CallerLine("JOHN DOE (2400) (Q DALLAS")), platform::kOverflow},
      {"speed beyond 32 bits", WithCallerLine(CallerLine("JOHN DOE (2147483648) (Q) X")),
       platform::kOverflow},
      {"( at the name's start", WithCallerLine(CallerLine("(2400) (Q) DALLAS")),
       platform::kInvalidArgument},
      {"( at the node's name start", WithCallerLine(CallerLine("(2400) (Q) DALLAS", "3")),
       platform::kInvalidArgument},
      // The name starts past the line: nothing ends it, though a "(" stands in column 22.
      {"a node whose ) is the line's last column",
       WithCallerLine(test::DateLine("12-22-26", "14:47", "(123(" + std::string(39, '9') + ")")),
       platform::kOverflow},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    state_.session = {};
    state_.screen.row = 9;
    WriteLog(row.log);
    EXPECT_EQ(test::FailureCode([&] { AnalyzePcboardLog(state_); }), row.code);
    EXPECT_EQ(screen_.Text(9, 3), "  \xFE Analyzing CallerLog...");
  }
}

// Every prefix of a good log, and the log with single bytes changed, ends in a session record or
// in one of the analyser's own codes: never a crash or a hang.
TEST_F(PcboardLogTest, DamagedLogsEndInARecordOrAnErrorCode) {
  const std::string good = CallerLog(JohnDoeCallLines());
  std::vector<std::string> logs;
  for (std::size_t size = 0; size < good.size(); ++size) logs.push_back(good.substr(0, size));
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (const char byte : {'\r', '(', ')', '*', '\x1A'}) {
      logs.push_back(good);
      logs.back()[at] = byte;
    }
  }
  for (const std::string& log : logs) {
    state_.session = {};
    WriteLog(log);
    const int code = test::FailureCode([&] { AnalyzePcboardLog(state_); });
    if (code != 0) {
      EXPECT_TRUE(code == platform::kInvalidArgument || code == platform::kOverflow ||
                  code == platform::kBadRecordNumber)
          << code << " for a log of " << log.size() << " bytes";
    }
  }
}

TEST_F(PcboardLogTest, AMissingLogIsNotFound) {
  EXPECT_EQ(test::FailureCode([&] { AnalyzePcboardLog(state_); }), platform::kFileNotFound);
  EXPECT_EQ(state_.currentPath, state_.logPath);
  EXPECT_EQ(state_.screen.row, 9);
}

TEST_F(PcboardLogTest, ChecksTheExclusionFileOnceANameIsFound) {
  const std::string thirty = "BARTHOLOMEW Q. LONGNAME-SMYTHE";
  const struct {
    std::string what;
    std::string exclusion;
    std::string log;
    std::string shownName;
  } rows[] = {
      {"the log's upper-case name, listed in mixed case", "John Doe\r\n",
       CallerLog(JohnDoeCallLines()), "JOHN DOE"},
      {"full long name", thirty + "\r\n", WithCallerLine(CallerLine(thirty + " (2400) (Q) X")),
       thirty},
      // A node number without its ")": the name starts at column 22, and the run ends before the
      // speed scan would fail.
      {"( in column 18 without )", "JANE ROE",
       WithCallerLine(DateLine("12-22-26", "14:02", "(N1 JANE ROE (2400 NO CLOSE")), "JANE ROE"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    state_.session = {};
    state_.screen.row = 9;
    screen_.Clear();
    WriteLog(row.log);
    WriteExclusion(row.exclusion);
    EXPECT_EQ(AnalyzePcboardLog(state_), Flow::EndRun);
    EXPECT_FALSE(state_.session.sessionFound);
    EXPECT_EQ(state_.screen.row, 11);
    EXPECT_EQ(state_.boardFile, nullptr);
    EXPECT_FALSE(dir_.Exists("USERS"));
    EXPECT_EQ(screen_.Text(10, 3),
              "  \xFE Excluding " + row.shownName + " from the Callers Bulletin...");
  }

  // The sysop lists the whole name the log gives; its first 21 characters, all that the database
  // keeps of it, exclude no one.
  state_.session = {};
  WriteLog(WithCallerLine(CallerLine(thirty + " (2400) (Q) X")));
  WriteExclusion(thirty.substr(0, 21));
  EXPECT_EQ(AnalyzePcboardLog(state_), Flow::Continue);
}

TEST_F(PcboardLogTest, AMissingExclusionFileFailsOnlyWhenANameIsFound) {
  std::filesystem::remove(dir_.File("TALLYDAY.USR"));
  WriteLog(CallerLog({"(D) A.ZIP", DateLine("12-22-26", "14:47"), SeparatorLine()}));
  EXPECT_EQ(AnalyzePcboardLog(state_), Flow::Continue);

  state_.session = {};
  WriteLog(CallerLog(JohnDoeCallLines()));
  EXPECT_EQ(test::FailureCode([&] { AnalyzePcboardLog(state_); }), platform::kFileNotFound);
  EXPECT_EQ(state_.currentPath, platform::HomeFile(state_.homeDir, "TALLYDAY.USR"));
}

}  // namespace
}  // namespace tally
