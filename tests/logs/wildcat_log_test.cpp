/*
 * Checks how the log analysis turns the last call of an activity log into a session record, and
 * how short log extensions are widened. The fixture writes a small log into a temporary folder,
 * runs the analysis under a fixed clock and copies session, flow, failure code and current path
 * into an Outcome, which the tests compare with a whole expected record. The expectations follow a
 * scan from the end of the file back to the caller's opening line: closing line and events are
 * read first, the date, name and exclusion after them. Tests loop over rows within one fixture, so
 * log and exclusion file keep what was last written.
 */
#include "logs/wildcat_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/failure_code.h"
#include "support/fixed_clock.h"
#include "support/recording_files.h"
#include "support/screen_model.h"
#include "support/temp_dir.h"
#include "support/wildcat_builders.h"

namespace tally {
namespace {

using test::ActivityLog;
using test::OpeningLine;

// The clock says 2026 while the logs date their calls 03/12/94, and the call still counts as
// today's: month and day decide, not the year.
platform::LocalTime March12() {
  return {2026, 3, 12, 14, 40, 0};
}
// The morning after. A line dated yesterday is not enough for a call to count: it must also have
// opened at a later hour than it closed.
platform::LocalTime March13() {
  return {2026, 3, 13, 9, 0, 0};
}

// A finished call of someone else, placed above John Doe's. If the scan ran on past his opening
// line, 13:58 or 12 minutes would turn up in the record.
const std::string kEarlierCall = "13:58 Mary Roe             Logoff: 12 min";
// Source of timeOfCall "14:31" and minutes 26 in the expected records.
const std::string kClosing = "14:31 Logoff: 26 min";

// The key of an upper-case name: blank-padded to 21.
std::string Key(std::string name) {
  // The resize pads and cuts alike: "JOHN DOE" gains 13 blanks, and a name over 21 characters
  // would lose its end. Letters are left as given, so callers pass upper case.
  name.resize(kNameWidth, ' ');
  return name;
}

// John Doe's call: his opening line (or `opening`), the events, the closing line.
std::string CallWith(const std::vector<std::string>& events,
                     const std::string& opening = OpeningLine("John Doe")) {
  // The earlier call comes first so that the opening line is not the first line of the file, a
  // case ShapesOfTheLog covers on its own.
  std::vector<std::string> lines = {kEarlierCall, opening};
  lines.insert(lines.end(), events.begin(), events.end());
  lines.push_back(kClosing);
  return ActivityLog(lines);
}

// What CallWith gives with no events.
SessionRecord JohnDoe() {
  // Name, location and speed come from the opening line, time and minutes from the closing line.
  // Fields not set here keep their defaults, so a test that changes one count also checks that the
  // others stayed untouched.
  return {.name = "John Doe",
          .nameKey = Key("JOHN DOE"),
          .from = "Dallas, TX",
          .timeOfCall = "14:31",
          .baud = 2400,
          .minutes = 26,
          .sessionFound = true};
}

// Holds copies, because the RunState they come from ends with the call to Analyze.
struct Outcome {
  SessionRecord session;
  // Stays Continue when the analysis fails, since the assignment from its return value is then
  // never reached. Check `error` before reading it.
  Flow flow = Flow::Continue;
  int error = 0;  // the failure's code; 0 when the analysis ended normally
  std::string currentPath;
};

// Each test gets a new folder, screen and exclusion file; the rows inside a test share them.
class WildcatLogTest : public ::testing::Test {
 protected:
  // A missing exclusion file is a failure as soon as a caller's name is found, so an empty one,
  // which excludes nobody, has to exist before the analysis runs.
  void SetUp() override { dir_.Write("TALLYDAY.USR", ""); }

  std::string LogPath() const { return dir_.File("ACTIVITY.001"); }

  // Analyses ACTIVITY.001 as it stands, on `day`.
  Outcome Analyze(platform::LocalTime day = March12()) {
    // Clock, platform and state are built anew for each run, so no count carries over from one row
    // to the next. The screen belongs to the fixture, so that a test can read it after the run.
    test::FixedClock clock(day);
    Platform platform{clock, screen_, *files_};
    RunState state(platform);
    state.homeDir = dir_.path().string();
    state.logPath = LogPath();
    // Fixes the row of the progress message, which the first test looks for on row 10.
    state.screen.row = 10;
    Outcome outcome;
    // The failure is caught here and becomes a code, so the lines below also run after a failed
    // analysis and hand over the path it was working on.
    outcome.error = test::FailureCode([&] { outcome.flow = AnalyzeWildcatLog(state); });
    outcome.session = state.session;
    outcome.currentPath = state.currentPath;
    return outcome;
  }
  // Replaces the log and then analyses it. Tests that need a missing log, or one they built
  // themselves, call the overload without a log.
  Outcome Analyze(std::string_view log, platform::LocalTime day = March12()) {
    dir_.Write("ACTIVITY.001", log);
    return Analyze(day);
  }

  test::TempDir dir_;
  test::ScreenModel screen_;
  platform::SystemFiles systemFiles_;
  // A pointer, so that a test can put a recording wrapper in place of the real files. Analyze
  // dereferences it on each run, so the wrapper has to outlive those runs.
  platform::Files* files_ = &systemFiles_;
};

TEST_F(WildcatLogTest, CountsEveryEventOfTheCallAndReadsNoCallerOnAnotherDay) {
  const std::string log = ActivityLog(test::JohnDoeCall());
  SessionRecord expected = {.name = "John Doe",
                            .nameKey = Key("JOHN DOE"),
                            .from = "Dallas, TX",
                            .timeOfCall = "14:31",
                            .baud = 2400,
                            .minutes = 26,
                            .messages = 2,
                            .downloads = 1,
                            .carrierDropped = true,
                            .sessionFound = true};
  Outcome outcome = Analyze(log, March12());
  ASSERT_EQ(outcome.error, 0);
  EXPECT_EQ(outcome.flow, Flow::Continue);
  EXPECT_EQ(outcome.session, expected);
  EXPECT_EQ(screen_.Text(10, 5), "\xFE Analyzing CallerLog...");

  // On another day only what the opening line supplies is blank. Time, minutes, both messages, the
  // download and the dropped carrier stay, because they were gathered before the date was seen.
  // The key becomes 21 blanks, not an empty string.
  expected.name = "";
  expected.nameKey = Key("");
  expected.from = "";
  expected.baud = 0;
  expected.sessionFound = false;
  expected.notToday = true;
  outcome = Analyze(log, March13());
  ASSERT_EQ(outcome.error, 0);
  EXPECT_EQ(outcome.session, expected);
}

TEST_F(WildcatLogTest, EventLines) {
  struct Counts {
    int messages = 0, uploads = 0, downloads = 0;
    bool newUser = false;
  };
  // Columns count from 1 after leading blanks are dropped; a tab is not dropped. The limit rows
  // sit on either side of 32767: a star and 32765 x's put the blank at 32767, which is accepted,
  // and one more x puts it at 32768, which overflows. Likewise "* FILE " is 7 characters, so 32759
  // x's put the ] at 32767.
  const struct {
    const char* label;
    std::vector<std::string> events;
    Counts counts;
    int error = 0;
  } rows[] = {
      {"comments in any case, after blanks", {"* COMMENT", "   * comment"}, {.messages = 2}},
      {"new user", {"* NEW USER ADDED"}, {.newUser = true}},
      {"files in any case",
       {"* FILE [1] DOWNLOADED", "* file [12] uploaded"},
       {.uploads = 1, .downloads = 1}},
      // Neither an upload nor a download, a FILE line can still be a message line whose kind
      // happens to be FILE.
      {"file line of neither kind",
       {"* FILE [1] SKIPPED", "* FILE LINE MESSAGE [2] X"},
       {.messages = 1}},
      // A message line has one word between the star and LINE MESSAGE, as in
      // "* PUBLIC LINE MESSAGE left in General", and the scan steps over it: with no word there
      // it steps over LINE, and two blanks after the star are an empty word.
      {"LINE MESSAGE after the first blank from column 3",
       {"* LINE MESSAGE", "* X LINE MESSAGE", "*  line message", "*LINE MESSAGE"},
       {.messages = 2}},
      {"lines of no kind", {"", "   ", "Sysop paged", "\t* COMMENT", "-* COMMENT"}, {}},
      {"leading blanks longer than any kept line",
       {std::string(40000, ' ') + "* COMMENT"},
       {.messages = 1}},
      {"blank at column 32767", {"*" + std::string(32765, 'x') + " LINE MESSAGE"}, {.messages = 1}},
      {"] at column 32767", {"* FILE " + std::string(32759, 'x') + "] UPLOADED"}, {.uploads = 1}},
      {"file line without ]", {"* FILE UPLOADED"}, {}, platform::kOverflow},
      {"star line without a blank", {"*****"}, {}, platform::kOverflow},
      {"blank past column 32767",
       {"*" + std::string(32766, 'x') + " LINE MESSAGE"},
       {},
       platform::kOverflow},
      {"] past column 32767",
       {"* FILE " + std::string(32760, 'x') + "] UPLOADED"},
       {},
       platform::kOverflow},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const Outcome outcome = Analyze(CallWith(row.events));
    ASSERT_EQ(outcome.error, row.error);
    // For a failing row the code is the whole expectation; its counts are not compared.
    if (row.error != 0) continue;
    SessionRecord expected = JohnDoe();
    expected.messages = row.counts.messages;
    expected.uploads = row.counts.uploads;
    expected.downloads = row.counts.downloads;
    expected.newUser = row.counts.newUser;
    EXPECT_EQ(outcome.session, expected);
  }
}

TEST_F(WildcatLogTest, OpeningLines) {
  // The date is the last eight characters and is tested before anything else: "14:05 XY" has just
  // eight, so it is another day and its missing [ does no harm, while seven characters fail. The
  // name runs from column 7 to the next " [", which lets it hold a dash. The location ends at the
  // first " on" or " at"; after "at" the speed runs to a blank, so "Vale at Ridge" yields the word
  // Ridge and speed 0.
  const struct {
    const char* label;
    std::string opening;
    std::string name, nameKey, from;
    int baud;
    int error = 0;
    bool notToday = false;
  } rows[] = {
      {"speed after at", OpeningLine("John Doe"), "John Doe", Key("JOHN DOE"), "Dallas, TX", 2400},
      {"on first: a local login", OpeningLine("John Doe", "Dallas, TX", ""), "John Doe",
       Key("JOHN DOE"), "Dallas, TX", 0},
      {"location with on, speed later", OpeningLine("John Doe", "Hudson on Sea"), "John Doe",
       Key("JOHN DOE"), "Hudson", 0},
      {"on starting a word", OpeningLine("John Doe", "Stratford ontario"), "John Doe",
       Key("JOHN DOE"), "Stratford", 0},
      {"location with at", OpeningLine("John Doe", "Vale at Ridge"), "John Doe", Key("JOHN DOE"),
       "Vale", 0},
      {"speed's first character a blank", OpeningLine("John Doe", "Dallas, TX", " 14400"),
       "John Doe", Key("JOHN DOE"), "Dallas, TX", 14400},
      {"speed half rounds to even", OpeningLine("John Doe", "Dallas, TX", "2400.5"), "John Doe",
       Key("JOHN DOE"), "Dallas, TX", 2400},
      {"name of 22 characters", OpeningLine("Bartholomew Fitzwaters"), "Bartholomew Fitzwater",
       "BARTHOLOMEW FITZWATER", "Dallas, TX", 2400},
      {"mixed-case name", OpeningLine("jOhN dOe"), "jOhN dOe", Key("JOHN DOE"), "Dallas, TX", 2400},
      {"dash in the name", "14:05 Jean - Luc [2] - Paris at 2400 on 03/12/94", "Jean - Luc",
       Key("JEAN - LUC"), "Paris", 2400},
      {" [ before column 7", "14:05 [x] Ray [2] - Paris at 2400 on 03/12/94", "[x] Ray",
       Key("[X] RAY"), "Paris", 2400},
      {"long line keeps its date at the end",
       "14:05 John Doe [2] - Dallas, TX at 2400 " + std::string(40000, 'x') + " on 03/12/94",
       "John Doe", Key("JOHN DOE"), "Dallas, TX", 2400},
      {"eight characters: another day", "14:05 XY", "", Key(""), "", 0, 0, true},
      {"seven characters", "14:05 X", "", "", "", 0, platform::kInvalidArgument},
      {"no [", "14:05 John Doe - Dallas at 2400 on 03/12/94", "", "", "", 0, platform::kOverflow},
      {"no - ", "14:05 John Doe [2] Dallas at 2400 on 03/12/94", "", "", "", 0,
       platform::kOverflow},
      {"neither on nor at", "14:05 John Doe [2] - Dallas, TX,03/12/94", "", "", "", 0,
       platform::kOverflow},
      {"no blank after the speed", "14:05 John Doe [2] - Dallas, TX at 2400,03/12/94", "", "", "",
       0, platform::kOverflow},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const Outcome outcome = Analyze(CallWith({}, row.opening));
    ASSERT_EQ(outcome.error, row.error);
    if (row.error != 0) continue;
    SessionRecord expected = JohnDoe();
    expected.name = row.name;
    expected.nameKey = row.nameKey;
    expected.from = row.from;
    expected.baud = row.baud;
    // In this table the two flags are opposites, as each log has an opening line. Without one,
    // both stay false.
    expected.sessionFound = !row.notToday;
    expected.notToday = row.notToday;
    EXPECT_EQ(outcome.session, expected);
  }
}

TEST_F(WildcatLogTest, ClosingLines) {
  // The carrier phrase counts at column 14, after the time, a blank, six characters and a blank;
  // at column 7 it does not. Minutes need one blank after the colon and another after the number,
  // or they are 0. A malformed closing line is thus no failure, unlike a malformed opening line.
  const struct {
    std::string closing;
    std::string timeOfCall;
    double minutes;
    bool carrierDropped;
  } rows[] = {
      {"14:31 ABCDEF dropping carrier: 26 min", "14:31", 26, true},
      {"14:31 DROPPING CARRIER: 26 min", "14:31", 26, false},
      {"14:31 Logoff: 26.5 min", "14:31", 26.5, false},
      {"14:31 Logoff: 26", "14:31", 0, false},
      {"14:31 Logoff:  26 min", "14:31", 0, false},
      {"14:31:26 min", "14:31", 0, false},
      {"14:31 Logoff", "14:31", 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.closing);
    // Built without CallWith, which would add its own closing line.
    const Outcome outcome =
        Analyze(ActivityLog({kEarlierCall, OpeningLine("John Doe"), row.closing}));
    ASSERT_EQ(outcome.error, 0);
    SessionRecord expected = JohnDoe();
    expected.timeOfCall = row.timeOfCall;
    expected.minutes = row.minutes;
    expected.carrierDropped = row.carrierDropped;
    EXPECT_EQ(outcome.session, expected);
  }
}

TEST_F(WildcatLogTest, ShapesOfTheLog) {
  const std::string opening = OpeningLine("John Doe");
  SessionRecord withEvents = JohnDoe();
  withEvents.messages = 1;
  withEvents.newUser = true;
  // No opening and no closing line: the record is at its defaults except for the key, which is
  // blank-padded even when no caller is found.
  SessionRecord nobody;
  nobody.nameKey = Key("");
  // A closing line without an opening line still gives time and minutes, but neither sessionFound
  // nor notToday is set.
  SessionRecord closedOnly = nobody;
  closedOnly.timeOfCall = "14:31";
  closedOnly.minutes = 26;
  SessionRecord closedWithComment = closedOnly;
  closedWithComment.messages = 1;
  SessionRecord openedFirst = JohnDoe();
  openedFirst.messages = 1;
  // Looks like a log without an opening line but for notToday, the one trace that an opening line
  // of another day leaves.
  SessionRecord openedFirstOfAnotherDay = closedWithComment;
  openedFirstOfAnotherDay.notToday = true;
  // Starts with CR LF, so the file's first line is empty; the row that drops one character starts
  // with a bare LF. Both fail when the scan gets back to that line.
  const std::string closingAlone = "\r\n" + kClosing + "\r\n";
  // The last two characters are taken as CR LF whatever they are: "* FILE [1] UPLOADED" is read as
  // "* FILE [1] UPLOAD" and counts nothing. End-of-file marks are dropped before the length is
  // judged, so CR LF and a mark fail as two bytes do, and three bytes are the shortest log
  // accepted here.
  const struct {
    const char* label;
    std::string log;
    SessionRecord expected;
    int error = 0;
  } rows[] = {
      {"events after the closing line",
       ActivityLog({kEarlierCall, opening, kClosing, "* COMMENT", "* NEW USER ADDED"}), withEvents},
      {"events before the opening line",
       ActivityLog({"Board up", "* COMMENT", "* NEW USER ADDED", opening, kClosing}), JohnDoe()},
      {"last line without CR LF loses two characters",
       ActivityLog({kEarlierCall, opening, kClosing}) + "* FILE [1] UPLOADED", JohnDoe()},
      {"an end-of-file mark", ActivityLog({kEarlierCall, opening, kClosing}) + "\x1A", JohnDoe()},
      {"end-of-file marks", ActivityLog({kEarlierCall, opening, kClosing}) + "\x1A\x1A\x1A",
       JohnDoe()},
      {"a single time line", ActivityLog({"Board up", kClosing}), closedOnly},
      // A log that a night event has just cleared: its first line is examined like any other.
      {"opening line first in the file", ActivityLog({opening, "* COMMENT", kClosing}),
       openedFirst},
      {"opening line of another day first in the file",
       ActivityLog(
           {OpeningLine("John Doe", "Dallas, TX", "2400", "03/10/94"), "* COMMENT", kClosing}),
       openedFirstOfAnotherDay},
      {"closing line first in the file", ActivityLog({kClosing}), closedOnly},
      {"marker line first in the file", ActivityLog({"* COMMENT", kClosing}), closedWithComment},
      {"star line without a blank first in the file",
       ActivityLog({"*****", kClosing}),
       {},
       platform::kOverflow},
      {"short opening line first in the file",
       ActivityLog({"14:05 X", kClosing}),
       {},
       platform::kInvalidArgument},
      {"three bytes", "x\r\n", nobody},
      {"empty", "", {}, platform::kBadRecordNumber},
      {"one byte", "x", {}, platform::kBadRecordNumber},
      {"two bytes", "\r\n", {}, platform::kBadRecordNumber},
      {"only end-of-file marks", "\x1A\x1A\x1A\x1A", {}, platform::kBadRecordNumber},
      {"two bytes and an end-of-file mark", "\r\n\x1A", {}, platform::kBadRecordNumber},
      {"first line empty", closingAlone, {}, platform::kBadRecordNumber},
      {"first line empty, no CR", closingAlone.substr(1), {}, platform::kBadRecordNumber},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const Outcome outcome = Analyze(row.log);
    ASSERT_EQ(outcome.error, row.error);
    if (row.error != 0) {
      // The failure has to name the log, not a file handled earlier or later.
      EXPECT_EQ(outcome.currentPath, LogPath());
      continue;
    }
    EXPECT_EQ(outcome.session, row.expected);
  }
}

// A session that began yesterday and ended after midnight counts on the day it ended, as a board
// counts a call by its logoff: its opening line is dated yesterday and opens later in the day
// than the closing line closes.
TEST_F(WildcatLogTest, ACallPastMidnightIsTodays) {
  // Two conditions must hold: the opening line is dated the day before the clock's, and its time
  // is strictly later than the closing time. 23:50 to 00:20 passes; 00:20 to 00:20 does not.
  // Yesterday is worked out in the clock's year, so 1 March follows 02/29 in 2024 and 02/28 in
  // 2026.
  const struct {
    const char* label;
    std::string openedAt, openedOn, closedAt;
    platform::LocalTime today;
    bool todays;
  } rows[] = {
      {"23:50 yesterday to 00:20", "23:50", "03/11/94", "00:20", March12(), true},
      {"New Year's Eve to New Year's Day",
       "23:59",
       "12/31/25",
       "00:01",
       {2026, 1, 1, 0, 2, 0},
       true},
      {"the leap day to 1 March", "22:00", "02/29/24", "01:30", {2024, 3, 1, 1, 31, 0}, true},
      {"28 February to 1 March", "22:00", "02/28/26", "01:30", {2026, 3, 1, 1, 31, 0}, true},
      {"yesterday's call that ended before midnight", "23:50", "03/11/94", "23:55", March12(),
       false},
      {"opened and closed at the same minute yesterday", "00:20", "03/11/94", "00:20", March12(),
       false},
      {"opened yesterday before it closed", "00:10", "03/11/94", "00:20", March12(), false},
      {"the day before yesterday", "23:50", "03/10/94", "00:20", March12(), false},
      {"the day after", "23:50", "03/13/94", "00:20", March12(), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // The opening line begins with a five-character time, which substr(5) removes to make room for
    // the row's own.
    const std::string opening =
        row.openedAt + OpeningLine("John Doe", "Dallas, TX", "2400", row.openedOn).substr(5);
    // " NODE 1 " after the five-character time puts DROPPING at column 14, where the carrier
    // phrase is recognised.
    const Outcome outcome =
        Analyze(ActivityLog({kEarlierCall, opening, "* COMMENT",
                             row.closedAt + " NODE 1 DROPPING CARRIER: 30 min"}),
                row.today);
    ASSERT_EQ(outcome.error, 0);
    SessionRecord expected = JohnDoe();
    expected.timeOfCall = row.closedAt;
    expected.minutes = 30;
    expected.messages = 1;
    expected.carrierDropped = true;
    if (!row.todays) {
      expected.name = "";
      expected.nameKey = Key("");
      expected.from = "";
      expected.baud = 0;
      expected.sessionFound = false;
      expected.notToday = true;
    }
    EXPECT_EQ(outcome.session, expected);
  }

  // The caller of such a call is checked against the exclusion file like any other.
  dir_.Write("TALLYDAY.USR", "John Doe\r\n");
  const Outcome excluded = Analyze(ActivityLog(
      {kEarlierCall, "23:50" + OpeningLine("John Doe", "Dallas, TX", "2400", "03/11/94").substr(5),
       "00:20 NODE 1 Logged off normally: 30 min"}));
  ASSERT_EQ(excluded.error, 0);
  // EndRun also shows that the call was taken as today's: for a call of another day the exclusion
  // file is not consulted.
  EXPECT_EQ(excluded.flow, Flow::EndRun);
}

TEST_F(WildcatLogTest, EveryPrefixEndsInARecordOrAnErrorCode) {
  const std::string log = ActivityLog(test::JohnDoeCall());
  // Runs from the empty log up to and including the whole one, so the cut falls at every byte,
  // also between CR and LF and inside the date.
  for (std::size_t length = 0; length <= log.size(); ++length) {
    SCOPED_TRACE(length);
    const int error = Analyze(log.substr(0, length)).error;
    EXPECT_TRUE(error == 0 || error == platform::kInvalidArgument || error == platform::kOverflow ||
                error == platform::kBadRecordNumber)
        << error;
  }
}

TEST_F(WildcatLogTest, MissingLogIsCreatedEmptyAndFails) {
  // No log is written first. The analysis creates it and then fails as it does on an empty file.
  const Outcome outcome = Analyze();
  EXPECT_EQ(outcome.error, platform::kBadRecordNumber);
  EXPECT_EQ(outcome.currentPath, LogPath());
  ASSERT_TRUE(dir_.Exists("ACTIVITY.001"));
  EXPECT_EQ(dir_.Read("ACTIVITY.001"), "");
}

TEST_F(WildcatLogTest, ExclusionComparesTheFullName) {
  const std::string log = CallWith({"* COMMENT"}, OpeningLine("Bartholomew Fitzwaters"));

  // The caller has 22 characters, and this entry equals the 21 that the record keeps. He is not
  // excluded, so the comparison has to happen before the name is cut.
  dir_.Write("TALLYDAY.USR", "Bartholomew Fitzwater\r\n");
  Outcome outcome = Analyze(log);
  ASSERT_EQ(outcome.error, 0);
  EXPECT_EQ(outcome.flow, Flow::Continue);
  EXPECT_TRUE(outcome.session.sessionFound);
  EXPECT_EQ(outcome.session.name, "Bartholomew Fitzwater");

  // All 22 characters, in upper case: now he is excluded, and the run ends before the session is
  // marked as found.
  dir_.Write("TALLYDAY.USR", "BARTHOLOMEW FITZWATERS\r\n");
  outcome = Analyze(log);
  ASSERT_EQ(outcome.error, 0);
  EXPECT_EQ(outcome.flow, Flow::EndRun);
  EXPECT_FALSE(outcome.session.sessionFound);
  EXPECT_EQ(outcome.session.from, "") << "the line is not read past the name";
}

TEST_F(WildcatLogTest, MissingExclusionFileFailsOnlyOnceANameIsFound) {
  // Undoes SetUp. The file is needed only after the date has passed and a name was read, so a call
  // of another day or a log without an opening line succeeds without it.
  std::filesystem::remove(dir_.File("TALLYDAY.USR"));
  const std::string call = ActivityLog(test::JohnDoeCall());
  const struct {
    const char* label;
    std::string log;
    platform::LocalTime day;
    int error;
  } rows[] = {
      {"caller of today", call, March12(), platform::kFileNotFound},
      {"caller of another day", call, March13(), 0},
      {"no opening line", ActivityLog({"Board up", kClosing}), March12(), 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const Outcome outcome = Analyze(row.log, row.day);
    EXPECT_EQ(outcome.error, row.error);
    if (row.error != 0) {
      EXPECT_EQ(outcome.currentPath, platform::HomeFile(dir_.path().string(), "TALLYDAY.USR"));
    }
  }
}

TEST_F(WildcatLogTest, ReadsOnlyTheTailInLargeBlocks) {
  std::string log;
  // About a megabyte of older calls, each with a comment. A scan that did not stop at John Doe's
  // opening line would count some of those comments as his messages.
  for (int i = 0; i < 20000; ++i) log += ActivityLog({kEarlierCall, "* COMMENT"});
  log += ActivityLog(test::JohnDoeCall());
  test::RecordingFiles recording(systemFiles_);
  files_ = &recording;
  const Outcome outcome = Analyze(log);
  ASSERT_EQ(outcome.error, 0);
  EXPECT_EQ(outcome.session.messages, 2);
  std::int64_t bytesAsked = 0;
  for (const test::FileOperation& operation : recording.operations) {
    // Reads of the exclusion file go through the same recorder and are left out of the sum.
    if (operation.kind == test::FileOperation::Kind::Read && operation.path == LogPath()) {
      bytesAsked += operation.size;
    }
  }
  // The call is a few hundred bytes at the end: one block, or two when it straddles a boundary.
  EXPECT_LE(recording.reads["ACTIVITY.001"], 2);
  // The number of reads alone would also allow one read of the entire file; this bounds the bytes
  // to 16384.
  EXPECT_LE(bytesAsked, 2 * 8192);
}

TEST_F(WildcatLogTest, LogLongerThanFourGigabytes) {
  // The log is longer than 32 bits can count, so an offset kept in 32 bits would wrap round to a
  // small one and miss the call.
  const std::filesystem::path path = LogPath();
  dir_.Write("ACTIVITY.001", "");
  // Sparse: the zeros before the call take no room on disk.
  std::filesystem::resize_file(path, (std::int64_t{1} << 32) + 5);
  {
    // Appends behind the zeros. The leading CR LF ends them as a line of their own, so that the
    // call's first line starts clean.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "\r\n" << ActivityLog(test::JohnDoeCall());
  }
  // The overload without a log, as the other would overwrite the large file.
  const Outcome outcome = Analyze();
  std::filesystem::remove(path);
  ASSERT_EQ(outcome.error, 0);
  EXPECT_EQ(outcome.session.name, "John Doe");
  EXPECT_EQ(outcome.session.timeOfCall, "14:31");
}

// A failure of the widening names the log as the command line gave it.
TEST_F(WildcatLogTest, WideningSetsTheCurrentPathToTheLogFirst) {
  test::FixedClock clock(March12());
  Platform platform{clock, screen_, *files_};
  // One path that can be widened and one without an extension, which fails; the current path has
  // to be right in both cases.
  for (const char* path : {"C:\\WC30\\ACTIVITY.1", "C:\\WC30\\ACTIVITY"}) {
    SCOPED_TRACE(path);
    RunState state(platform);
    state.logPath = path;
    // Another file's path, so that the check below fails if the widening leaves it in place.
    state.currentPath = "C:\\WC30\\TALLYDAY.CFG";
    const int error = test::FailureCode([&] { WidenLogExtension(state); });
    // The path as given, still ".1" even after logPath itself has become ".001".
    EXPECT_EQ(state.currentPath, path);
    EXPECT_EQ(error, state.logPath.ends_with(".001") ? 0 : platform::kOverflow);
  }
}

TEST(WidenLogExtensionTest, FillsShortExtensionsOfTheFileName) {
  // Zeros are put before an extension of one or two characters until it has three: 7 becomes 007,
  // 12 becomes 012. Longer ones and an empty one after a final dot stay as they are. The last dot
  // after the last slash or backslash counts, and a file name without a dot fails.
  const struct {
    std::string path, widened;
    int error = 0;
  } rows[] = {
      {"C:\\WC30\\ACTIVITY.1", "C:\\WC30\\ACTIVITY.001"},
      {"C:\\WC30\\ACTIVITY.12", "C:\\WC30\\ACTIVITY.012"},
      {"C:\\WC30\\ACTIVITY.01", "C:\\WC30\\ACTIVITY.001"},
      {"C:\\WC30\\ACTIVITY.001", "C:\\WC30\\ACTIVITY.001"},
      {"C:\\WC30\\ACTIVITY.1234", "C:\\WC30\\ACTIVITY.1234"},
      {"C:\\WC30\\ACTIVITY.", "C:\\WC30\\ACTIVITY."},
      {"ACTIVITY.7", "ACTIVITY.007"},
      {"ACTIVITY.OLD.7", "ACTIVITY.OLD.007"},
      // A dot in a folder's name is not the file's extension.
      {"C:\\WC.30\\ACTIVITY.1", "C:\\WC.30\\ACTIVITY.001"},
      {"./ACTIVITY.1", "./ACTIVITY.001"},
      {"~/.bbs/ACTIVITY.1", "~/.bbs/ACTIVITY.001"},
      {"C:\\WC30\\ACTIVITY", "", platform::kOverflow},
      {"~/.bbs/ACTIVITY", "", platform::kOverflow},
      {"C:\\WC.30\\", "", platform::kOverflow},
      {"", "", platform::kOverflow},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    if (row.error != 0) {
      EXPECT_EQ(test::FailureCode([&] { WidenLogExtension(row.path); }), row.error);
      continue;
    }
    EXPECT_EQ(WidenLogExtension(row.path), row.widened);
  }
}

}  // namespace
}  // namespace tally
