#include "daily/bulletin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "daily/daily_database.h"
#include "support/board_colors.h"
#include "support/byte_diff.h"
#include "support/daily_fixture.h"
#include "support/expected_bulletin.h"
#include "support/failure_code.h"
#include "support/recording_files.h"
#include "support/session_builders.h"

namespace tally {
namespace {

using test::Blanks;
using test::Board;
using test::ColorsOf;
using test::ExpectedBulletin;
using test::FailureCode;
using test::H;
using test::kBar;
using test::SameBytes;
using test::Today;

const std::string kDec22 = Blanks(24) + "Tuesday, December 22nd, 2026" + Blanks(25);

// The line without its colour codes, PCBoard's ("@X0F") and Wildcat's ("@0F@").
std::string Visible(std::string_view line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 2, "@X") == 0 && i + 4 <= line.size()) {
      i += 3;
    } else if (line[i] == '@' && i + 4 <= line.size() && line[i + 3] == '@') {
      i += 3;
    } else {
      text += line[i];
    }
  }
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2) {
    lines.push_back(text.substr(from, end - from));
  }
  EXPECT_EQ(from, text.size()) << "bytes after the last line end";
  return lines;
}

class BulletinTest : public test::DailyFixture {
 protected:
  BulletinTest() { config_ = test::WithColorLines(config_, ColorsOf(Board::Pcboard)); }
};

TEST_F(BulletinTest, ThreeCallersOnPcboard) {
  Merge(Today({.name = "John Smith",
               .from = "Springfield, IL",
               .timeOfCall = "0915",
               .baud = 14400,
               .minutes = 30,
               .messages = 2,
               .downloads = 1,
               .carrierDropped = true,
               .newUser = true}));
  Merge(Today({.name = "mary jones",
               .from = "Portland, OR",
               .timeOfCall = "1005",
               .baud = 0,
               .minutes = 5,
               .uploads = 1}));
  Merge(Today(
      {.name = "Bob", .timeOfCall = "1200", .baud = 300, .minutes = 73, .carrierDropped = true}));
  Run run(*this, Today({.name = "JOHN SMITH",
                        .from = "Springfield, IL",
                        .timeOfCall = "1432",
                        .baud = 14400,
                        .minutes = 17,
                        .messages = 1,
                        .downloads = 3}));
  test::MergeOwnCall(run.state);
  WriteBulletin(run.state);

  const std::string expected =
      ExpectedBulletin(ColorsOf(Board::Pcboard), Blanks(27) + "The Quiet Harbour BBS" + Blanks(29),
                       kDec22, TimeMode::Baud,
                       {{"John Smith           ", "Springfield, IL      ", "14400", "    2", "  47",
                         "  3", "  0", "  4", " NC "},
                        {"mary jones           ", "Portland, OR         ", "Local", "    1", "   5",
                         "  0", "  1", "  0", "    "},
                        {"Bob                  ", Blanks(21), "  300", "    1", "  73", "  0",
                         "  0", "  0", "  C "}},
                       {" 2", " 5", "4   ", "1   ", "1   ", "4   ", "3   ", "2   "});
  const std::string bulletin = dir_.Read("BULLETIN.TXT");
  EXPECT_TRUE(SameBytes(expected, bulletin));
  const auto lines = SplitLines(bulletin);
  ASSERT_EQ(lines.size(), 16u);
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(Visible(lines[i]).size(), 79u);
  }
  EXPECT_EQ(screen_.Text(9, 6), " Reading TallyDay DataBase...");
  EXPECT_EQ(screen_.Text(11, 6), " Creating \"Who Called Today...\"");
  EXPECT_EQ(screen_.Text(12, 6), " Done.  Exiting TallyDay...");
}

TEST_F(BulletinTest, TwoCallersOnWildcatWithTimesOfCall) {
  Config config = test::WithColorLines(config_, ColorsOf(Board::Wildcat));
  config.boardType = "wildcat";
  config.title = "Night Owl";
  const std::vector<CallerRecord> callers = {
      DecodeCallerRecord(test::RecordBytes({.name = "KATE MORRIS",
                                            .from = "Dover, DE",
                                            .timeOfCall = "14:23",
                                            .baud = 28800,
                                            .calls = 1,
                                            .minutes = 12,
                                            .downloads = 2,
                                            .newUser = 1})),
      DecodeCallerRecord(test::RecordBytes({.name = "LEE PARK",
                                            .from = "Salem, MA",
                                            .timeOfCall = "09:05",
                                            .calls = 3,
                                            .minutes = 45,
                                            .messages = 11,
                                            .uploads = 1})),
  };
  const std::string expected = ExpectedBulletin(
      ColorsOf(Board::Wildcat), Blanks(33) + "Night Owl" + Blanks(35), kDec22, TimeMode::TimeOfCall,
      {{"KATE MORRIS          ", "Dover, DE            ", "14:23", "    1", "  12", "  0", "  0",
        "  2", " N  "},
       {"LEE PARK             ", "Salem, MA            ", "09:05", "    3", "  45", " 11", "  1",
        "  0", "    "}},
      {" 0", "57", "4   ", "1   ", "1   ", "2   ", "11  ", "0   "});
  EXPECT_TRUE(SameBytes(expected, BuildBulletin(config, TimeMode::TimeOfCall,
                                                "Tuesday, December 22nd, 2026", callers)));
}

TEST_F(BulletinTest, GreetingOnlyForADayWithNoCallerKnown) {
  const std::string title = Blanks(27) + "The Quiet Harbour BBS" + Blanks(29);
  const std::string greeting =
      ExpectedBulletin(ColorsOf(Board::Pcboard), title, kDec22, TimeMode::Baud, {});
  const CallerRecord smith{.name = "John Smith", .timeOfCall = "0915", .calls = 1, .minutes = 7};
  const CallerRecord jones{.name = "Mary Jones", .timeOfCall = "1011", .calls = 2, .minutes = 30};
  const std::string todays =
      test::HeaderBytes("12-22-2026") + test::RecordBytes(smith) + test::RecordBytes(jones);
  const std::string yesterdays = test::HeaderBytes("12-21-2026") + test::RecordBytes(smith);
  const std::string headerOnly = test::HeaderBytes("12-22-2026");
  const std::string partialRecord = headerOnly + test::RecordBytes(smith).substr(0, 40);
  const std::string withPartialTail = todays + test::RecordBytes(smith).substr(0, 40);
  const std::string table = ExpectedBulletin(
      ColorsOf(Board::Pcboard), title, kDec22, TimeMode::Baud,
      {{"John Smith           ", Blanks(21), "Local", "    1", "   7", "  0", "  0", "  0", "    "},
       {"Mary Jones           ", Blanks(21), "Local", "    2", "  30", "  0", "  0", "  0",
        "    "}},
      {" 0", "37", "3   ", "0   ", "0   ", "0   ", "0   ", "0   "});
  const struct {
    const char* what;
    bool notToday;
    std::optional<std::string> datBefore;
    std::optional<std::string> datAfter;
    bool listsTodays;  // the table of today's two callers, else the greeting
  } rows[] = {
      // The newest call is of another day (a block without its caller line, a call of the day
      // before): a database that is there is read, none is made, and today's callers stay listed.
      {"not today, no database", true, std::nullopt, std::nullopt, false},
      {"not today, today's database", true, todays, todays, true},
      {"not today, today's database with a partial record at its end", true, withPartialTail,
       withPartialTail, true},
      {"not today, yesterday's database", true, yesterdays, yesterdays, false},
      {"not today, today's header alone", true, headerOnly, headerOnly, false},
      // No caller found (a caller who hung up at the login prompt, a cut-off block, a repeated
      // run): the database is opened, so a missing one is created, and today's callers stay
      // listed.
      {"no session, no database", false, std::nullopt, "", false},
      {"no session, today's database", false, todays, todays, true},
      {"no session, today's database with a partial record at its end", false, withPartialTail,
       withPartialTail, true},
      {"no session, yesterday's database", false, yesterdays, yesterdays, false},
      {"no session, today's header alone", false, headerOnly, headerOnly, false},
      {"no session, today's header and a partial record", false, partialRecord, partialRecord,
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(DatPath());
    if (row.datBefore) dir_.Write("TALLYDAY.DAT", *row.datBefore);
    screen_.Clear();
    SessionRecord nobody;
    nobody.notToday = row.notToday;
    Run run(*this, nobody);
    test::MergeOwnCall(run.state);
    WriteBulletin(run.state);
    EXPECT_TRUE(SameBytes(row.listsTodays ? table : greeting, dir_.Read("BULLETIN.TXT")));
    ASSERT_EQ(dir_.Exists("TALLYDAY.DAT"), row.datAfter.has_value());
    if (row.datAfter) {
      EXPECT_TRUE(SameBytes(*row.datAfter, Dat()));
    }
    EXPECT_EQ(screen_.Text(9, 6),
              row.listsTodays ? " No new Call to add Today..." : " No one has Called Today...");
    EXPECT_EQ(screen_.Text(11, 6), " Done.  Exiting TallyDay...");
  }
}

// The run reads TALLYDAY.DAT once: the bulletin is made from the bytes the merge holds, and must be
// the one that reading the file afterwards would give, however damaged the file was.
TEST_F(BulletinTest, BulletinOfTheBytesTheRunHoldsIsTheOneTheFileGives) {
  const std::string today = test::HeaderBytes("12-22-2026");
  const std::string smith = test::RecordBytes(
      {.name = "John Smith", .from = "Springfield", .timeOfCall = "0915", .calls = 1});
  const std::string jones =
      test::RecordBytes({.name = "Mary Jones", .timeOfCall = "1011", .baud = 115200, .calls = 2});
  // Bytes no run writes: codes and control bytes in the texts, extreme numbers, all ones.
  std::string damaged = test::RecordBytes({.name = "Al @X0C\x07",
                                           .from = "\x7F\x81@",
                                           .timeOfCall = std::string("@X\0\r\n", 5),
                                           .baud = -2147483647 - 1,
                                           .calls = -32768,
                                           .minutes = 32767,
                                           .carrierDropped = 7,
                                           .newUser = -1});
  const std::string ones(65, '\xFF');
  const std::string withDamage = today + smith + damaged + ones + jones;
  const struct {
    const char* what;
    std::optional<std::string> before;
  } databases[] = {
      {"none", std::nullopt},
      {"empty", ""},
      {"today's", today + smith + jones},
      {"damaged records", withDamage},
      {"a partial record at the end", withDamage + jones.substr(0, 40)},
      {"the caller's partial record at the end", today + jones + smith.substr(0, 30)},
      {"a partial header of today", today.substr(0, 30)},
      {"a damaged header of today", today.substr(0, 11) + std::string(54, '\xFF') + smith},
      {"yesterday's", test::HeaderBytes("12-21-2026") + smith + jones.substr(0, 10)},
      {"a header alone", today},
      {"a header and a partial record", today + jones.substr(0, 64)},
  };
  const struct {
    const char* what;
    SessionRecord session;
  } sessions[] = {
      {"a new caller", Today({.name = "Kate Morris", .timeOfCall = "1500", .baud = 2400})},
      {"a caller of the day again", Today({.name = "JOHN SMITH", .timeOfCall = "1600"})},
      {"a call counted already", Today({.name = "john smith", .timeOfCall = "0915"})},
      {"no caller found", SessionRecord{}},
  };
  for (const TimeMode timeMode : {TimeMode::Baud, TimeMode::TimeOfCall}) {
    for (const auto& database : databases) {
      for (const auto& session : sessions) {
        SCOPED_TRACE(testing::Message() << database.what << ", " << session.what << ", "
                                        << static_cast<int>(timeMode));
        std::filesystem::remove(DatPath());
        if (database.before) dir_.Write("TALLYDAY.DAT", *database.before);
        test::RecordingFiles journal(files_);
        timeMode_ = timeMode;
        Run run(*this, session.session, &journal);
        test::MergeOwnCall(run.state);
        WriteBulletin(run.state);
        int reads = 0;
        for (const test::FileOperation& operation : journal.operations) {
          if (operation.kind == test::FileOperation::Kind::Read) ++reads;
        }
        EXPECT_EQ(reads, 1);

        // The file as it is now, read as a run that came after would read it.
        const auto file = files_.Open(DatPath(), platform::OpenMode::Records);
        std::optional<std::vector<CallerRecord>> callers;
        if (HasSessionOfToday(session.session)) {
          callers = ReadCallers(*file);
        } else {
          callers = ReadCallersOfDay(*file, clock_.Now());
        }
        EXPECT_TRUE(SameBytes(
            BuildBulletin(run.state.config, timeMode, "Tuesday, December 22nd, 2026", callers),
            dir_.Read("BULLETIN.TXT")));
      }
    }
  }
}

TEST(BulletinLayoutTest, CentringMargins) {
  const struct {
    std::size_t length, left, right;
  } rows[] = {{0, 38, 39},  {1, 37, 39},  {20, 28, 29}, {21, 27, 29},
              {28, 24, 25}, {31, 22, 24}, {75, 0, 2},   {76, 0, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.length);
    const Margins margins = CentringMargins(row.length);
    EXPECT_EQ(margins.left, row.left);
    EXPECT_EQ(margins.right, row.right);
    EXPECT_EQ(margins.left + row.length + margins.right, 77u);
  }
}

TEST(BulletinLayoutTest, TitleIsCutToSeventySixCharacters) {
  const struct {
    std::string title;
    std::string line;
  } rows[] = {
      {std::string(80, 'T'), kBar + std::string(76, 'T') + " " + kBar},
      {"", kBar + Blanks(77) + kBar},
      {"Night Owl", kBar + Blanks(33) + "Night Owl" + Blanks(35) + kBar},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title);
    Config config;
    config.title = row.title;
    const auto lines = SplitLines(BuildBulletin(config, TimeMode::Baud, "", std::nullopt));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Visible(lines[2]), row.line);
  }
}

TEST(BulletinLayoutTest, SpeedKeepsItsFiveCharacterCell) {
  const struct {
    std::int32_t baud;
    const char* cell;
  } rows[] = {{0, "Local"},          {300, "  300"},    {14400, "14400"},   {99999, "99999"},
              {115200, " 115K"},     {999999, " 999K"}, {1500000, "1500K"}, {10000000, "  10M"},
              {2147483647, "2147M"}, {-300, " -300"},   {-115200, "-115K"}, {-10000000, " -10M"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.baud);
    EXPECT_EQ(SpeedCell(row.baud), row.cell);
  }
}

// Counts and totals are written whole, as a cut one would show the sysop a wrong number: a number
// wider than its field widens it on that line.
TEST(BulletinLayoutTest, NumbersAreNeverCutOrWrapped) {
  const struct {
    const char* what;
    CallerRecord record;
    std::string row;     // the cells after From
    std::string first;   // first totals line, between its bars
    std::string second;  // second totals line, between its bars
  } rows[] = {
      {"10005 calls",
       {.baud = 2400, .calls = 10005, .minutes = 1},
       " 2400|10005|   1|  0|  0|  0|    ",
       " System Time:  0 hour(s), and  1 minute(s)   Calls: 10005      NewUsers: 0    ",
       "     UpLoads: 0      DownLoads: 0         Messages: 0     Drop Carrier: 0    "},
      {"115200 baud",
       {.baud = 115200, .calls = 1},
       " 115K|    1|   0|  0|  0|  0|    ",
       " System Time:  0 hour(s), and  0 minute(s)   Calls: 1         NewUsers: 0    ",
       "     UpLoads: 0      DownLoads: 0         Messages: 0     Drop Carrier: 0    "},
      {"1500000 baud",
       {.baud = 1500000, .calls = 1},
       "1500K|    1|   0|  0|  0|  0|    ",
       " System Time:  0 hour(s), and  0 minute(s)   Calls: 1         NewUsers: 0    ",
       "     UpLoads: 0      DownLoads: 0         Messages: 0     Drop Carrier: 0    "},
      {"every number as wide as its cell",
       {.baud = 2400,
        .calls = 32767,
        .minutes = 9999,
        .messages = 999,
        .uploads = 999,
        .downloads = 999},
       " 2400|32767|9999|999|999|999|    ",
       " System Time: 166 hour(s), and 39 minute(s)   Calls: 32767      NewUsers: 0    ",
       "     UpLoads: 999    DownLoads: 999       Messages: 999   Drop Carrier: 0    "},
      {"four-digit downloads",
       {.baud = 2400, .calls = 1, .downloads = 1234},
       " 2400|    1|   0|  0|  0|1234|    ",
       " System Time:  0 hour(s), and  0 minute(s)   Calls: 1         NewUsers: 0    ",
       "     UpLoads: 0      DownLoads: 1234      Messages: 0     Drop Carrier: 0    "},
      {"100 hours",
       {.baud = 2400, .calls = 1, .minutes = 6005},
       " 2400|    1|6005|  0|  0|  0|    ",
       " System Time: 100 hour(s), and  5 minute(s)   Calls: 1         NewUsers: 0    ",
       "     UpLoads: 0      DownLoads: 0         Messages: 0     Drop Carrier: 0    "},
      {"10000 minutes",
       {.baud = 2400, .calls = 1, .minutes = 10000},
       " 2400|    1|10000|  0|  0|  0|    ",
       " System Time: 166 hour(s), and 40 minute(s)   Calls: 1         NewUsers: 0    ",
       "     UpLoads: 0      DownLoads: 0         Messages: 0     Drop Carrier: 0    "},
      {"negative counts",
       {.baud = 2400, .calls = -3, .minutes = -5, .messages = -120},
       " 2400|   -3|  -5|-120|  0|  0|    ",
       " System Time: -1 hour(s), and 55 minute(s)   Calls: -3        NewUsers: 0    ",
       "     UpLoads: 0      DownLoads: 0         Messages: -120  Drop Carrier: 0    "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CallerRecord record = row.record;
    record.name = "A";
    record.from = "B";
    const auto lines = SplitLines(BuildBulletin(Config{}, TimeMode::Baud, "", std::vector{record}));
    ASSERT_EQ(lines.size(), 14u);
    std::string cells = row.row;
    for (char& ch : cells) {
      if (ch == '|') ch = kBar[0];
    }
    EXPECT_EQ(Visible(lines[7]),
              kBar + "A" + Blanks(20) + kBar + "B" + Blanks(20) + kBar + cells + kBar);
    EXPECT_EQ(Visible(lines[10]), kBar + row.first + kBar);
    EXPECT_EQ(Visible(lines[11]), kBar + row.second + kBar);
  }
}

// A damaged TALLYDAY.DAT can hold anything in the time of call, which /TIME shows.
TEST(BulletinLayoutTest, TimeOfCallCarriesNoBoardCode) {
  CallerRecord record{.name = "A", .from = "B", .timeOfCall = std::string("@X0C\0", 5)};
  const auto lines =
      SplitLines(BuildBulletin(Config{}, TimeMode::TimeOfCall, "", std::vector{record}));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[7].substr(44, 6), kBar + "?X0C?");
}

TEST_F(BulletinTest, CallerTextCarriesNoBoardCode) {
  config_ = Config{};
  config_.bulletinPath = dir_.File("BULLETIN.TXT");
  const std::string name = "Al @X0C\x07 Bo";
  const std::string from = "Tab\there\x7F\x81@";
  Run run(*this, Today({.name = name, .from = from, .timeOfCall = "1432", .baud = 2400}));
  test::MergeOwnCall(run.state);
  WriteBulletin(run.state);
  // The database keeps the bytes as they came.
  EXPECT_EQ(Dat().substr(65, 42), FitText(name, 21) + FitText(from, 21));
  const auto lines = SplitLines(dir_.Read("BULLETIN.TXT"));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[7].substr(0, 45),
            kBar + FitText("Al ?X0C? Bo", 21) + kBar + FitText("Tab?here?\x81?", 21) + kBar);
}

TEST_F(BulletinTest, BoardTypeChoosesColorsAndPauseCode) {
  const struct {
    const char* boardType;
    Board board;  // whose own colors and pause code the bulletin takes
  } rows[] = {{"wildcat", Board::Wildcat}, {"WILDCAT", Board::Wildcat},
              {"WildCat", Board::Wildcat}, {"PCBOARD", Board::Pcboard},
              {"", Board::Pcboard},        {"WILDCAT!", Board::Pcboard}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.boardType);
    Config config;
    config.boardType = row.boardType;
    const auto lines = SplitLines(BuildBulletin(config, TimeMode::Baud, "", std::nullopt));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[1], "\xDA" + H(77) + "\xBF" + ColorsOf(row.board).white);
    EXPECT_EQ(lines.back(), ColorsOf(row.board).pause);
  }
}

TEST_F(BulletinTest, LockIsHeldUntilTheBulletinIsInPlace) {
  Run run(*this, Today({.name = "John Smith", .timeOfCall = "1432"}));
  test::MergeOwnCall(run.state);
  const auto otherNode = files_.Open(DatPath(), platform::OpenMode::Records);
  EXPECT_EQ(FailureCode([&] { otherNode->Lock(); }), platform::kPermissionDenied);
  WriteBulletin(run.state);
  EXPECT_EQ(run.state.database, nullptr);
  EXPECT_EQ(FailureCode([&] { otherNode->Lock(); }), 0);
}

TEST_F(BulletinTest, FailedWriteLeavesTheOldBulletinWhole) {
  dir_.Write("BULLETIN.TXT", "yesterday's bulletin\r\n");
  test::RecordingFiles failing(files_);
  failing.failReplacementWrites = platform::kDiskFull;
  Run run(*this, Today({.name = "John Smith", .timeOfCall = "1432"}), &failing);
  test::MergeOwnCall(run.state);
  EXPECT_EQ(FailureCode([&] { WriteBulletin(run.state); }), platform::kDiskFull);
  EXPECT_EQ(run.state.currentPath, config_.bulletinPath);
  run.state.database.reset();
  EXPECT_EQ(dir_.Read("BULLETIN.TXT"), "yesterday's bulletin\r\n");
  EXPECT_EQ(test::Listing(dir_.path()), (std::vector<std::string>{"BULLETIN.TXT", "TALLYDAY.DAT"}));
  EXPECT_EQ(run.state.screen.row, 12);  // no " Done." line
}

TEST_F(BulletinTest, MissingFolderOfTheBulletinIsNamed) {
  config_.bulletinPath = dir_.File("GONE") + "/BULLETIN.TXT";
  Run run(*this, Today({.name = "John Smith", .timeOfCall = "1432"}));
  test::MergeOwnCall(run.state);
  EXPECT_EQ(FailureCode([&] { WriteBulletin(run.state); }), platform::kPathNotFound);
  EXPECT_EQ(run.state.currentPath, config_.bulletinPath);
}

// A row with a number too wide for its cell is written cell by cell; each cell still has the
// colour of its column, as in a row whose numbers fit.
TEST(BulletinLayoutTest, ARowWithATooWideNumberKeepsTheColourOfEachColumn) {
  const test::BoardColors colors = ColorsOf(Board::Pcboard);
  const Config config = test::WithColorLines(Config{}, colors);
  const struct {
    const char* what;
    CallerRecord record;
    std::vector<std::string> cells;  // speed, calls, minutes, messages, uploads, downloads, flags
  } rows[] = {
      {"numbers that fit",
       {.baud = 2400, .calls = 2, .minutes = 45, .messages = 3, .uploads = 1, .downloads = 4},
       {" 2400", "    2", "  45", "  3", "  1", "  4", "    "}},
      {"10000 minutes",
       {.baud = 2400, .calls = 1, .minutes = 10000, .messages = 3, .newUser = 1},
       {" 2400", "    1", "10000", "  3", "  0", "  0", " N  "}},
      {"1000 messages",
       {.baud = 9600, .calls = 1, .minutes = 7, .messages = 1000, .carrierDropped = 1},
       {" 9600", "    1", "   7", "1000", "  0", "  0", "  C "}},
      {"1000 uploads",
       {.baud = 300, .calls = 3, .minutes = 8, .messages = 2, .uploads = 1000, .downloads = 5},
       {"  300", "    3", "   8", "  2", "1000", "  5", "    "}},
      {"1000 downloads",
       {.calls = 1, .minutes = 9, .messages = 4, .uploads = 6, .downloads = 1000},
       {"Local", "    1", "   9", "  4", "  6", "1000", "    "}},
      {"negative calls",
       {.baud = 2400, .calls = -3, .minutes = 1, .messages = 2},
       {" 2400", "   -3", "   1", "  2", "  0", "  0", "    "}},
      {"a speed of six characters",
       {.baud = -2147483647 - 1, .calls = 1, .minutes = 2, .messages = 3},
       {"-2147M", "    1", "   2", "  3", "  0", "  0", "    "}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CallerRecord record = row.record;
    record.name = "A";
    record.from = "B";
    const auto lines = SplitLines(BuildBulletin(config, TimeMode::Baud, "", std::vector{record}));
    ASSERT_EQ(lines.size(), 14u);
    const std::string bar = colors.frame + kBar;
    const std::string* cellColors[] = {&colors.timeOrBaud, &colors.calls,   &colors.minutes,
                                       &colors.messages,   &colors.uploads, &colors.downloads,
                                       &colors.stat};
    std::string expected =
        bar + colors.name + "A" + Blanks(20) + bar + colors.from + "B" + Blanks(20);
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      expected += bar + *cellColors[i] + row.cells[i];
    }
    EXPECT_TRUE(SameBytes(expected + bar, lines[7]));
  }
}

}  // namespace
}  // namespace tally
