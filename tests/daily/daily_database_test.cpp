#include "daily/daily_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "daily/bulletin.h"
#include "support/byte_diff.h"
#include "support/daily_fixture.h"
#include "support/failure_code.h"
#include "support/recording_files.h"
#include "support/session_builders.h"

namespace tally {
namespace {

using test::FailureCode;
using test::HeaderBytes;
using test::RecordBytes;
using test::SameBytes;
using test::Today;

const std::string kToday = HeaderBytes("12-22-2026");
const std::string kYesterday = HeaderBytes("12-21-2026");

SessionRecord John() {
  return Today({.name = "John Smith",
                .from = "Springfield, IL",
                .timeOfCall = "0915",
                .baud = 115200,
                .minutes = 47.4,
                .messages = 3,
                .downloads = 4,
                .carrierDropped = true});
}
const std::string kJohn = RecordBytes({.name = "John Smith",
                                       .from = "Springfield, IL",
                                       .timeOfCall = "0915",
                                       .baud = 115200,
                                       .calls = 1,
                                       .minutes = 47,
                                       .messages = 3,
                                       .downloads = 4,
                                       .carrierDropped = 1});

SessionRecord Mary() {
  return Today({.name = "Mary Jones",
                .from = "Portland, OR",
                .timeOfCall = "14:32",
                .baud = 9600,
                .minutes = 5,
                .uploads = 2});
}
const std::string kMary = RecordBytes({.name = "Mary Jones",
                                       .from = "Portland, OR",
                                       .timeOfCall = "14:32",
                                       .baud = 9600,
                                       .calls = 1,
                                       .minutes = 5,
                                       .uploads = 2});

class DailyDatabaseTest : public test::DailyFixture {};

TEST_F(DailyDatabaseTest, NewFileHoldsTheHeaderAndTheCaller) {
  Merge(John());
  EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
  EXPECT_EQ(screen_.Text(9, 6), " Reading TallyDay DataBase...");
  EXPECT_EQ(screen_.Text(10, 6), " Searching/Adding UserInfo to the DataBase...");
}

TEST_F(DailyDatabaseTest, FileOfAnotherDayIsEmptiedFirst) {
  std::string old = kYesterday;
  for (int i = 0; i < 10; ++i) {
    old += RecordBytes({.name = i == 4 ? "JOHN SMITH" : "Caller " + std::to_string(i),
                        .timeOfCall = "0800",
                        .calls = 5,
                        .minutes = 90});
  }
  dir_.Write("TALLYDAY.DAT", old);
  Merge(John());
  EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
}

TEST_F(DailyDatabaseTest, LaterCallOfTheSameCallerIsAddedUp) {
  Merge(John());
  Merge(Mary());
  // The afternoon call: the bulletin shows where from, when and how fast the caller called
  // last, and whether any call of the day lost carrier or was made as a new user.
  Merge(Today({.name = "JOHN SMITH",
               .from = "Shelbyville, IL",
               .timeOfCall = "1432",
               .baud = 2400,
               .minutes = 10.6,
               .messages = 1,
               .uploads = 2,
               .downloads = 3,
               .newUser = true}));
  const std::string john = RecordBytes({.name = "John Smith",
                                        .from = "Shelbyville, IL",
                                        .timeOfCall = "1432",
                                        .baud = 2400,
                                        .calls = 2,
                                        .minutes = 58,
                                        .messages = 4,
                                        .uploads = 2,
                                        .downloads = 7,
                                        .carrierDropped = 1,
                                        .newUser = 1});
  EXPECT_TRUE(SameBytes(kToday + john + kMary, Dat()));
}

TEST_F(DailyDatabaseTest, NamesThatDifferInCaseOrPastTwentyOneCharactersAreOneCaller) {
  const struct {
    const char* first;
    const char* second;
    const char* stored;
  } rows[] = {
      {"John Smith", "JOHN SMITH", "John Smith"},
      {"john smith", "John Smith", "john smith"},
      {"M\x81ller", "M\x9ALLER", "M\x81ller"},
      {"Christopher Montgomery-Smith", "CHRISTOPHER MONTGOMERY-JONES", "Christopher Montgomer"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.second);
    std::filesystem::remove(DatPath());
    Merge(Today({.name = row.first, .timeOfCall = "0915", .minutes = 1}));
    Merge(Today({.name = row.second, .timeOfCall = "1432", .minutes = 2}));
    EXPECT_TRUE(SameBytes(
        kToday + RecordBytes({.name = row.stored, .timeOfCall = "1432", .calls = 2, .minutes = 3}),
        Dat()));
  }
}

TEST_F(DailyDatabaseTest, CallCountedAlreadyChangesNoCallerButTheHeaderIsRewritten) {
  for (const char* time : {"1432", "14:32"}) {
    SCOPED_TRACE(time);
    std::filesystem::remove(DatPath());
    SessionRecord call = Today({.name = "John Smith", .timeOfCall = time, .minutes = 5});
    Merge(call);
    const std::string once = Dat();
    // A header of today with stray bytes past its date: the date is all that a header carries,
    // so the file is still today's, and the run writes the whole header again.
    std::string damaged = once;
    damaged.replace(11, 54, std::string(54, 'X'));
    dir_.Write("TALLYDAY.DAT", damaged);
    call.minutes = 99;
    Merge(call);
    EXPECT_TRUE(SameBytes(once, Dat()));
  }
}

// A run repeated for a call counted already changes nothing, so it writes and flushes nothing; a
// later call writes its caller's record alone, and a new caller its record alone.
TEST_F(DailyDatabaseTest, OnlyTheRecordsThatChangeAreWritten) {
  dir_.Write("TALLYDAY.DAT", kToday + kMary);
  Merge(John());
  const std::string once = Dat();
  const auto writes = [&](const SessionRecord& call) {
    test::RecordingFiles journal(files_);
    {
      Run run(*this, call, &journal);
      test::MergeOwnCall(run.state);
    }
    std::vector<std::string> changes;
    for (const test::FileOperation& operation : journal.operations) {
      if (operation.name != "TALLYDAY.DAT") continue;
      if (operation.kind == test::FileOperation::Kind::Write) {
        changes.push_back("write " + std::to_string(operation.offset) + " " +
                          std::to_string(operation.bytes.size()));
      }
      if (operation.kind == test::FileOperation::Kind::Flush) changes.push_back("flush");
      if (operation.kind == test::FileOperation::Kind::Truncate) changes.push_back("truncate");
    }
    return changes;
  };
  EXPECT_EQ(writes(John()), std::vector<std::string>{});
  EXPECT_TRUE(SameBytes(once, Dat()));
  SessionRecord later = John();
  later.timeOfCall = "1501";
  EXPECT_EQ(writes(later), (std::vector<std::string>{"write 130 65", "flush"}));
  SessionRecord kate = later;
  kate.name = "Kate Morris";
  kate.nameKey = MakeNameKey(kate.name);
  EXPECT_EQ(writes(kate), (std::vector<std::string>{"write 195 65", "flush"}));
}

// The merge's plan, made from the bytes and the calls alone: TALLYDAY.POS is written when the log's
// position moves or the database changes, and only then; the write covers the records that change;
// calls of the database's earlier day go into it and its header stays, a call of today makes a
// new day whose finished day holds them.
TEST(MergePlanTest, ThePlanWritesWhatChangesAndThePositionsWhenAnythingMoves) {
  const platform::LocalTime today{2026, 12, 22, 10, 0, 0};
  const DatedSession john{John()};
  const std::string withJohn = kToday + kJohn;
  const struct {
    const char* what;
    std::string found;
    bool moved;
    bool writesPositions;
  } rows[] = {
      {"a new call, the log moved", kToday, true, true},
      {"a new call, the log where it was", kToday, false, true},
      {"counted already, the log moved", withJohn, true, true},
      {"counted already, the log where it was", withJohn, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const PositionUpdate positions{.logs = {{.log = "LOG", .end = 1, .check = "x"}},
                                   .moved = row.moved};
    const MergePlan plan = PlanMerge(row.found, today, {}, &john, &positions);
    EXPECT_EQ(plan.positions.has_value(), row.writesPositions);
    EXPECT_EQ(plan.bytes, withJohn);
    EXPECT_EQ(std::string_view(plan.bytes).substr(plan.begin, plan.end - plan.begin),
              row.found == withJohn ? "" : kJohn);
  }
  // A late call of yesterday's database keeps its header; a call of today makes the new day.
  const DatedSession late{Mary(), CallDay::DatabaseDay};
  const MergePlan kept = PlanMerge(kYesterday, today, {}, &late, nullptr);
  EXPECT_FALSE(kept.newDay);
  EXPECT_EQ(kept.bytes, kYesterday + kMary);
  const MergePlan changed = PlanMerge(kYesterday, today, std::span(&late, 1), &john, nullptr);
  EXPECT_TRUE(changed.newDay);
  EXPECT_EQ(changed.finishedDay, kYesterday + kMary);
  EXPECT_EQ(changed.bytes, withJohn);
  EXPECT_EQ(changed.counted, 1);
}

// With nothing to merge the run still lists the day's callers, so it reads the file under the
// lock and holds it until the bulletin is in place; it writes nothing to it. A newest call of
// another day opens only a file that is there.
TEST_F(DailyDatabaseTest, NothingToMergeReadsTheFileUnderTheLockAndWritesNothing) {
  const struct {
    const char* what;
    bool notToday;
    bool sessionFound;
  } sessions[] = {
      {"another day's call", true, false},
      {"another day's call with a caller", true, true},
      {"no caller found", false, false},
  };
  const struct {
    const char* what;
    std::optional<std::string> before;
    bool callersOfToday;
  } databases[] = {
      {"none", std::nullopt, false},
      {"yesterday's", kYesterday + kMary, false},
      {"today's header alone", kToday, false},
      {"today's header and a partial record", kToday + kMary.substr(0, 64), false},
      {"today's callers", kToday + kMary + kJohn.substr(0, 10), true},
  };
  for (const auto& session : sessions) {
    for (const auto& database : databases) {
      SCOPED_TRACE(testing::Message() << session.what << ", " << database.what);
      SessionRecord call = John();
      call.notToday = session.notToday;
      call.sessionFound = session.sessionFound;
      std::filesystem::remove(DatPath());
      if (database.before) dir_.Write("TALLYDAY.DAT", *database.before);
      dir_.Write("USERS.DAT", "x");
      screen_.Clear();
      test::RecordingFiles journal(files_);
      Run run(*this, call, &journal);
      run.state.boardFile = files_.Open(dir_.File("USERS.DAT"), platform::OpenMode::ReadShared);

      test::MergeOwnCall(run.state);
      EXPECT_EQ(run.state.boardFile, nullptr);
      EXPECT_EQ(screen_.Text(9, 6), database.callersOfToday ? " No new Call to add Today..."
                                                            : " No one has Called Today...");
      const bool opened = database.before || !session.notToday;
      std::vector<std::string> expected = {"open TALLYDAY.DAT"};
      if (opened) {
        if (!database.before) expected[0] = "create TALLYDAY.DAT";
        expected.insert(expected.end(), {"lock TALLYDAY.DAT", "read TALLYDAY.DAT"});
      }
      EXPECT_EQ(journal.Journal(), expected);
      ASSERT_EQ(run.state.database != nullptr, opened);
      EXPECT_EQ(run.state.databaseBytes,
                opened ? database.before.value_or("") : std::optional<std::string>());
      EXPECT_EQ(run.state.currentPath, DatPath());
      if (opened) {
        const auto otherNode = files_.Open(DatPath(), platform::OpenMode::Records);
        EXPECT_EQ(FailureCode([&] { otherNode->Lock(); }), platform::kPermissionDenied);
      }
      run.state.database.reset();
      ASSERT_EQ(dir_.Exists("TALLYDAY.DAT"), opened);
      if (opened) {
        EXPECT_TRUE(SameBytes(database.before.value_or(""), Dat()));
      }
    }
  }
}

TEST_F(DailyDatabaseTest, PartialRecordAtTheEndIsComparedThenOverwrittenOrCut) {
  // 55 bytes, up to and with the minutes; the rest reads as zeros.
  const std::string partialMary = RecordBytes({.name = "Mary Jones",
                                               .from = "Old Town",
                                               .timeOfCall = "0800",
                                               .baud = 2400,
                                               .calls = 2,
                                               .minutes = 20})
                                      .substr(0, 55);
  const std::string partialOther = RecordBytes({.name = "Zed", .calls = 7}).substr(0, 55);
  const std::string maryAgain = RecordBytes({.name = "Mary Jones",
                                             .from = "Portland, OR",
                                             .timeOfCall = "14:32",
                                             .baud = 9600,
                                             .calls = 3,
                                             .minutes = 25,
                                             .uploads = 2});
  const struct {
    const char* what;
    std::string partial;
    SessionRecord session;
    std::string expected;
  } rows[] = {
      {"the same caller", partialMary, Mary(), kToday + kJohn + maryAgain},
      {"another caller", partialOther, Mary(), kToday + kJohn + kMary},
      // Found before it, counted already or not: nothing takes the place of the partial record
      // that a killed run left, so it is cut off and the file holds whole records again.
      {"a caller before it", partialOther, John(), kToday + kJohn},
      {"a caller before it, called again", partialOther,
       Today({.name = "John Smith", .timeOfCall = "1500", .minutes = 1}),
       kToday + RecordBytes({.name = "John Smith",
                             .timeOfCall = "1500",
                             .calls = 2,
                             .minutes = 48,
                             .messages = 3,
                             .downloads = 4,
                             .carrierDropped = 1})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    dir_.Write("TALLYDAY.DAT", kToday + kJohn + row.partial);
    Merge(row.session);
    EXPECT_TRUE(SameBytes(row.expected, Dat()));
  }
}

TEST_F(DailyDatabaseTest, OverflowIsRaisedBeforeAnythingIsWritten) {
  const auto johnWith = [](CallerRecord r) {
    r.name = "John Smith";
    r.timeOfCall = "0915";
    return RecordBytes(r);
  };
  const struct {
    const char* what;
    std::string before;
    SessionRecord session;
    bool emptied;
  } rows[] = {
      {"minutes added", kToday + johnWith({.calls = 1, .minutes = 32767}),
       Today({.name = "John Smith", .timeOfCall = "1432", .minutes = 1}), false},
      {"messages added", kToday + johnWith({.calls = 1, .messages = 32000}),
       Today({.name = "John Smith", .timeOfCall = "1432", .messages = 1000}), false},
      {"one call more", kToday + johnWith({.calls = 32767}),
       Today({.name = "John Smith", .timeOfCall = "1432"}), false},
      {"a new caller's minutes", kToday + kJohn,
       Today({.name = "Mary Jones", .timeOfCall = "1432", .minutes = 32767.5}), false},
      {"a new caller's downloads", kToday + kJohn,
       Today({.name = "Mary Jones", .timeOfCall = "1432", .downloads = -32769}), false},
      // The reset has happened; the caller is not added to the emptied file.
      {"after a reset", kYesterday + kJohn,
       Today({.name = "Mary Jones", .timeOfCall = "1432", .uploads = 40000}), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    dir_.Write("TALLYDAY.DAT", row.before);
    Run run(*this, row.session);
    EXPECT_EQ(FailureCode([&] { test::MergeOwnCall(run.state); }), platform::kOverflow);
    EXPECT_EQ(run.state.currentPath, DatPath());
    run.state.database.reset();
    EXPECT_TRUE(SameBytes(row.emptied ? "" : row.before, Dat()));
  }
}

TEST_F(DailyDatabaseTest, OneOpenOneLockAndOneReadFromTheMergeUntilTheBulletinIsInPlace) {
  dir_.Write("TALLYDAY.DAT", kYesterday + kMary);
  test::RecordingFiles journal(files_);
  Run run(*this, John(), &journal);
  test::MergeOwnCall(run.state);
  WriteBulletin(run.state);
  const std::vector<std::string> expected = {
      "open TALLYDAY.DAT",
      "lock TALLYDAY.DAT",
      "read TALLYDAY.DAT",        // once, the whole file: the bulletin is made from it too
      "open TALLYDAY.HST",        // not there: no history is kept, and nothing else is done
      "truncate 0 TALLYDAY.DAT",  // emptied in place, so the lock holds; on disk with the call:
                                  // TALLYDAY.POS redoes a cut between the two
      "write TALLYDAY.DAT",       // the header and the caller in one
      "flush TALLYDAY.DAT",
      "open BULLETIN.TXT replacement",
      "write BULLETIN.TXT",  // made from the bytes the merge holds: no read of TALLYDAY.DAT
      "flush BULLETIN.TXT",  // the bytes on disk before the name, the name before " Done."
      "commit BULLETIN.TXT",
      "flush folder of BULLETIN.TXT",
      "close BULLETIN.TXT",
      "close TALLYDAY.DAT",
  };
  EXPECT_EQ(journal.Journal(), expected);
  // One write from the start of the emptied file: a cut keeps the header with the caller or
  // neither.
  std::vector<std::pair<std::int64_t, std::string>> writes;
  for (const test::FileOperation& operation : journal.operations) {
    if (operation.kind == test::FileOperation::Kind::Write && operation.name == "TALLYDAY.DAT") {
      writes.emplace_back(operation.offset, operation.bytes);
    }
  }
  EXPECT_EQ(writes, (std::vector<std::pair<std::int64_t, std::string>>{{0, kToday + kJohn}}));
}

// A new file's name is on disk only once the home folder is flushed. Any run that finds the file
// empty does so, since the run that made it may not have got that far.
TEST_F(DailyDatabaseTest, TheHomeFolderIsFlushedAfterTheFirstCallOfAnEmptyFile) {
  struct Row {
    const char* what;
    std::optional<std::string> before;
    bool flushesFolder;
  };
  const Row rows[] = {
      {"no file", std::nullopt, true},
      {"an empty file", "", true},
      {"a file of today", kToday + kMary, false},
      {"a file of another day", kYesterday + kMary, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(DatPath());
    if (row.before) dir_.Write("TALLYDAY.DAT", *row.before);
    test::RecordingFiles journal(files_);
    Run run(*this, John(), &journal);
    test::MergeOwnCall(run.state);
    std::vector<std::string> last = journal.Journal();
    last.erase(last.begin(), last.end() - 2);
    const std::vector<std::string> expected =
        row.flushesFolder
            ? std::vector<std::string>{"flush TALLYDAY.DAT",
                                       "flush folder " + dir_.path().filename().string()}
            : std::vector<std::string>{"write TALLYDAY.DAT", "flush TALLYDAY.DAT"};
    EXPECT_EQ(last, expected);
    if (row.flushesFolder) {
      EXPECT_EQ(journal.operations.back().path, run.state.homeDir);
    }
  }
}

TEST_F(DailyDatabaseTest, ReadsADayOfCallersInOneRead) {
  std::string day = kToday;
  for (int i = 0; i < 3000; ++i) {
    day += RecordBytes({.name = "Caller " + std::to_string(i), .timeOfCall = "0800", .calls = 1});
  }
  dir_.Write("TALLYDAY.DAT", day);
  test::RecordingFiles journal(files_);
  Run run(*this, John(), &journal);
  test::MergeOwnCall(run.state);
  EXPECT_EQ(journal.reads["TALLYDAY.DAT"], 1);
  ASSERT_TRUE(run.state.databaseBytes.has_value());
  EXPECT_TRUE(SameBytes(day + kJohn, *run.state.databaseBytes));
  EXPECT_EQ(ReadCallers(*run.state.database).size(), 3001u);
  run.state.database.reset();
  EXPECT_TRUE(SameBytes(day + kJohn, Dat()));
}

// A file whose size, asked before the read, is smaller than what the read then finds: another
// program appended to it in between.
class GrownFile final : public platform::File {
 public:
  GrownFile(std::string bytes, std::int64_t sizeBefore)
      : bytes_(std::move(bytes)), sizeBefore_(sizeBefore) {}
  std::int64_t Size() override { return sizeBefore_; }
  std::size_t ReadAt(std::int64_t offset, char* data, std::size_t size) override {
    const auto at = std::min(static_cast<std::size_t>(offset), bytes_.size());
    const std::size_t count = std::min(size, bytes_.size() - at);
    std::copy_n(bytes_.data() + at, count, data);
    return count;
  }
  std::optional<std::string_view> Map() override { return std::nullopt; }
  void WriteAt(std::int64_t, std::string_view) override {}
  void Append(std::string_view) override {}
  void Truncate(std::int64_t) override {}
  void Flush() override {}
  bool Created() const override { return false; }
  void Lock() override {}

 private:
  std::string bytes_;
  std::int64_t sizeBefore_;
};

TEST(ReadDatabaseTest, ReadsWhatTheFileHoldsWhenItGrewSinceItsSizeWasTaken) {
  std::string day = kToday;
  for (int i = 0; i < 40; ++i) {
    day += RecordBytes({.name = "Caller " + std::to_string(i), .timeOfCall = "0800", .calls = 1});
  }
  const struct {
    const char* what;
    std::size_t size;
    std::int64_t sizeBefore;
  } rows[] = {
      {"an empty file", 0, 0},
      {"no growth", day.size(), static_cast<std::int64_t>(day.size())},
      {"a record more than its size", 2 * kRecordSize, static_cast<std::int64_t>(kRecordSize)},
      {"a day of callers where the size said empty", day.size(), 0},
      {"a partial record more", 3 * kRecordSize + 20, static_cast<std::int64_t>(kRecordSize)},
      {"many records more", day.size(), static_cast<std::int64_t>(2 * kRecordSize)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    GrownFile file(day.substr(0, row.size), row.sizeBefore);
    EXPECT_TRUE(SameBytes(day.substr(0, row.size), ReadDatabase(file)));
  }
}

// The date ends at byte 11: a header cut there still says which day the file holds.
TEST(ReadDatabaseTest, AHeaderCarriesTheDateOfTodayWhenItHoldsItsElevenBytes) {
  const platform::LocalTime today = test::Dec22();
  const struct {
    const char* what;
    std::string bytes;
    bool ofToday;
  } rows[] = {
      {"a whole header of today", kToday, true},
      {"the mark and the date of today", kToday.substr(0, 11), true},
      {"the date cut short", kToday.substr(0, 10), false},
      {"the mark and the date of yesterday", kYesterday.substr(0, 11), false},
      {"nothing", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(IsOfDay(row.bytes, today), row.ofToday);
  }
}

TEST_F(DailyDatabaseTest, ADatabaseOfTodayCutShortAfterItsDateIsNotEmptiedAsAnotherDays) {
  const struct {
    const char* what;
    std::string before;
    bool emptied;
  } rows[] = {
      {"the mark and the date of today", kToday.substr(0, 11), false},
      {"the date of today cut short", kToday.substr(0, 10), true},
      {"the mark and the date of yesterday", kYesterday.substr(0, 11), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    dir_.Write("TALLYDAY.DAT", row.before);
    test::RecordingFiles journal(files_);
    {
      Run run(*this, John(), &journal);
      test::MergeOwnCall(run.state);
    }
    const std::vector<std::string> steps = journal.Journal();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "truncate 0 TALLYDAY.DAT"),
              row.emptied ? 1 : 0);
    EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
  }
}

}  // namespace
}  // namespace tally
