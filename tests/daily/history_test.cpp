#include "daily/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "daily/daily_database.h"
#include "support/byte_diff.h"
#include "support/daily_fixture.h"
#include "support/failure_code.h"
#include "support/recording_files.h"
#include "support/session_builders.h"

namespace tally {
namespace {

using test::FailureCode;
using test::HeaderBytes;
using test::HistoryHeaderBytes;
using test::RecordBytes;
using test::SameBytes;

const std::string kToday = HeaderBytes("12-22-2026");
const std::string kYesterday = HeaderBytes("12-21-2026");
const std::string kMary = RecordBytes({.name = "Mary Jones",
                                       .from = "Portland, OR",
                                       .timeOfCall = "14:32",
                                       .baud = 9600,
                                       .calls = 1,
                                       .minutes = 5,
                                       .uploads = 2});
const std::string kKate = RecordBytes({.name = "KATE MORRIS",
                                       .from = "Toronto, ON",
                                       .timeOfCall = "2210",
                                       .baud = 115200,
                                       .calls = 3,
                                       .minutes = 61,
                                       .newUser = 1});
const std::string kDan = RecordBytes({.name = "DAN KELLER", .timeOfCall = "0730", .calls = 1});
// Two earlier days of a history, 195 and 130 bytes.
const std::string kDec19 = HistoryHeaderBytes("12-19-2026", 2) + kKate + kDan;
const std::string kDec20 = HistoryHeaderBytes("12-20-2026", 1) + kMary;
// What the day of a database of yesterday holding Mary and Kate becomes.
const std::string kDec21 = HistoryHeaderBytes("12-21-2026", 2) + kMary + kKate;

SessionRecord John() {
  return test::Today({.name = "John Smith", .timeOfCall = "0915", .baud = 2400, .minutes = 12});
}
const std::string kJohn = RecordBytes(
    {.name = "John Smith", .timeOfCall = "0915", .baud = 2400, .calls = 1, .minutes = 12});

std::string Garbage(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>('a' + i % 26);
  return bytes;
}

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(ScanHistoryTest, FindsTheDaysSkipsWhatIsNoDayAndLeavesOutATornLastBlock) {
  const struct {
    const char* what;
    std::string bytes;
    Spans blocks;   // offset, callers
    Spans skipped;  // offset, size
    std::size_t keptEnd;
  } rows[] = {
      {"an empty file", "", {}, {}, 0},
      {"two days", kDec19 + kDec20, {{0, 2}, {195, 1}}, {}, 325},
      {"the line end a sysop made the file with", "\r\n", {}, {}, 0},
      {"torn inside its header", kDec19 + kDec20.substr(0, 30), {{0, 2}}, {}, 195},
      {"torn among its callers",
       kDec19 + HistoryHeaderBytes("12-20-2026", 3) + kMary,
       {{0, 2}},
       {},
       195},
      {"torn in its last caller", kDec19 + kDec20.substr(0, 100), {{0, 2}}, {}, 195},
      {"a damaged record between two days",
       kDec19 + Garbage(65) + kDec20,
       {{0, 2}, {260, 1}},
       {{195, 65}},
       390},
      {"a count one short",
       HistoryHeaderBytes("12-19-2026", 1) + kKate + kDan + kDec20,
       {{0, 1}, {195, 1}},
       {{130, 65}},
       325},
      {"a count that runs into the next day",
       HistoryHeaderBytes("12-19-2026", 5) + kKate + kDan + kDec20,
       {{195, 1}},
       {{0, 195}},
       325},
      // Found byte by byte: bytes put in or lost do not hide the days after them.
      {"three stray bytes between two days",
       kDec19 + "xyz" + kDec20,
       {{0, 2}, {198, 1}},
       {{195, 3}},
       328},
      {"text at the end", kDec19 + Garbage(100), {{0, 2}}, {{195, 100}}, 295},
      {"text, then a day", Garbage(100) + kDec20, {{100, 1}}, {{0, 100}}, 230},
      // The count says where a day ends: a caller whose record reads as a header is a caller.
      {"a caller that looks like a header",
       HistoryHeaderBytes("12-19-2026", 2) + HistoryHeaderBytes("12-18-2026", 1) + kDan,
       {{0, 2}},
       {},
       195},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const HistoryLayout layout = ScanHistory(row.bytes);
    Spans blocks, skipped;
    for (const HistoryBlock& block : layout.blocks)
      blocks.emplace_back(block.offset, block.callers);
    for (const SkippedBytes& skip : layout.skipped) skipped.emplace_back(skip.offset, skip.size);
    EXPECT_EQ(blocks, row.blocks);
    EXPECT_EQ(skipped, row.skipped);
    EXPECT_EQ(layout.keptEnd, row.keptEnd);
  }
  const HistoryLayout two = ScanHistory(kDec19 + kDec20);
  ASSERT_EQ(two.blocks.size(), 2u);
  EXPECT_EQ(BlockDate(kDec19 + kDec20, two.blocks[1]), "12-20-2026");
  EXPECT_EQ(BlockRecords(kDec19 + kDec20, two.blocks[0]), kKate + kDan);
}

TEST(ScanHistoryTest, AHeaderIsTheDatabasesHeaderWithACountOfCallers) {
  const auto with = [](std::size_t at, std::string_view bytes) {
    std::string header = HistoryHeaderBytes("12-22-2026", 4);
    header.replace(at, bytes.size(), bytes);
    return header;
  };
  const struct {
    const char* what;
    std::string record;
    std::optional<std::size_t> callers;
  } rows[] = {
      {"four callers", with(0, ""), 4},
      {"the most callers", HistoryHeaderBytes("12-22-2026", 32767), 32767},
      {"a leap day", HistoryHeaderBytes("02-29-2028", 1), 1},
      {"no caller", HistoryHeaderBytes("12-22-2026", 0), std::nullopt},
      {"a negative count", HistoryHeaderBytes("12-22-2026", 0xFFFF), std::nullopt},
      {"TALLYDAY.DAT's own header", HeaderBytes("12-22-2026"), std::nullopt},
      {"no end-of-file mark first", with(0, "\x1B"), std::nullopt},
      {"month 13", with(1, "13"), std::nullopt},
      {"the 29th of February of a common year", with(1, "02-29-2027"), std::nullopt},
      {"the 31st of April", with(1, "04-31-2027"), std::nullopt},
      {"a slash in the date", with(3, "/"), std::nullopt},
      {"a blank in the date", with(1, " 2"), std::nullopt},
      {"year 0", with(7, "0000"), std::nullopt},
      {"a letter after the date", with(11, "x"), std::nullopt},
      {"a city", with(21, "Dallas"), std::nullopt},
      {"a time of call", with(42, "0915"), std::nullopt},
      {"a speed", with(47, "\x60"), std::nullopt},
      {"minutes", with(53, "\x01"), std::nullopt},
      {"the new-user flag", with(63, "\x01"), std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(row.record.size(), kRecordSize);
    EXPECT_EQ(HistoryHeaderCallers(row.record), row.callers);
  }
}

class HistoryTest : public test::DailyFixture {
 protected:
  std::string Hst() const { return dir_.Read("TALLYDAY.HST"); }
};

TEST_F(HistoryTest, TheFinishedDayIsAppendedAndFlushedBeforeTheDatabaseIsEmptied) {
  dir_.Write("TALLYDAY.HST", kDec19 + kDec20);
  dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
  test::RecordingFiles journal(files_);
  {
    Run run(*this, John(), &journal);
    UpdateDailyDatabase(run.state);
  }
  EXPECT_TRUE(SameBytes(kDec19 + kDec20 + kDec21, Hst()));
  EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
  EXPECT_EQ(screen_.Text(9, 6), " Reading TallyDay DataBase...");
  EXPECT_EQ(screen_.Text(10, 6), " Adding 12-21-2026 to the History File...");
  EXPECT_EQ(screen_.Text(11, 6), " Searching/Adding UserInfo to the DataBase...");

  // One write of the whole block at the old end, flushed while the database is still whole.
  for (const test::FileOperation& operation : journal.operations) {
    if (operation.name == "TALLYDAY.HST" && operation.kind == test::FileOperation::Kind::Write) {
      EXPECT_EQ(operation.offset, 325);
      EXPECT_TRUE(SameBytes(kDec21, operation.bytes));
    }
  }
  const std::vector<std::string> steps = journal.Journal();
  const auto at = [&](const std::string& step) {
    return std::find(steps.begin(), steps.end(), step) - steps.begin();
  };
  EXPECT_LT(at("lock TALLYDAY.DAT"), at("open TALLYDAY.HST"));
  EXPECT_LT(at("write TALLYDAY.HST"), at("flush TALLYDAY.HST"));
  EXPECT_LT(at("flush TALLYDAY.HST"), at("truncate 0 TALLYDAY.DAT"));
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "write TALLYDAY.HST"), 1);
}

TEST_F(HistoryTest, EachFinishedDayIsKeptOnceAndOnlyWhatNoReaderCanUseIsCut) {
  const struct {
    const char* what;
    std::string history;
    std::string database;
    std::string expected;
  } rows[] = {
      {"the first day", "", kYesterday + kMary + kKate, kDec21},
      {"after earlier days", kDec19 + kDec20, kYesterday + kMary + kKate, kDec19 + kDec20 + kDec21},
      {"kept already by a run that died before it emptied the database", kDec20 + kDec21,
       kYesterday + kMary + kKate, kDec20 + kDec21},
      {"a torn block of the same day is cut back", kDec20 + kDec21.substr(0, 150),
       kYesterday + kMary + kKate, kDec20 + kDec21},
      {"torn inside its header", kDec20 + kDec21.substr(0, 30), kYesterday + kMary + kKate,
       kDec20 + kDec21},
      {"the line end a sysop made the file with", "\r\n", kYesterday + kMary + kKate, kDec21},
      {"damage is kept, and the day follows it", kDec20 + Garbage(70), kYesterday + kMary + kKate,
       kDec20 + Garbage(70) + kDec21},
      // The new day would make the file long enough for that count: the header loses its mark.
      {"a count that runs into the next day", HistoryHeaderBytes("12-19-2026", 5) + kKate + kDec20,
       kYesterday + kMary + kKate,
       " " + HistoryHeaderBytes("12-19-2026", 5).substr(1) + kKate + kDec20 + kDec21},
      {"a partial record left at the end of the database", kDec20,
       kYesterday + kMary + kKate + kDan.substr(0, 20), kDec20 + kDec21},
      {"a database of only its header", kDec20, kYesterday, kDec20},
      {"a database whose header carries no date", kDec20, Garbage(65) + kMary, kDec20},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    dir_.Write("TALLYDAY.HST", row.history);
    dir_.Write("TALLYDAY.DAT", row.database);
    Merge(John());
    EXPECT_TRUE(SameBytes(row.expected, Hst()));
    EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
  }
}

TEST_F(HistoryTest, WithoutTheFileOrADayChangeNothingIsKept) {
  dir_.Write("TALLYDAY.DAT", kYesterday + kMary);
  Merge(John());
  EXPECT_FALSE(dir_.Exists("TALLYDAY.HST"));
  EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));

  // The same day goes on: the history is not even opened.
  dir_.Write("TALLYDAY.HST", kDec20);
  test::RecordingFiles journal(files_);
  {
    Run run(*this, test::Today({.name = "Mary Jones", .timeOfCall = "14:32"}), &journal);
    UpdateDailyDatabase(run.state);
  }
  for (const std::string& step : journal.Journal())
    EXPECT_EQ(step.find("TALLYDAY.HST"), std::string::npos) << step;
  EXPECT_TRUE(SameBytes(kDec20, Hst()));
}

TEST_F(HistoryTest, AFailedAppendOrEmptyingLeavesTheDayToTheNextRunOnce) {
  const struct {
    const char* what;
    std::string file;
    test::FileOperation::Kind kind;
    int code;
  } rows[] = {
      {"a full disk while appending", "TALLYDAY.HST", test::FileOperation::Kind::Write,
       platform::kDiskFull},
      {"the history cannot be flushed", "TALLYDAY.HST", test::FileOperation::Kind::Flush,
       platform::kDiskMediaError},
      {"the database cannot be emptied after the append", "TALLYDAY.DAT",
       test::FileOperation::Kind::Truncate, platform::kDiskNotReady},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    dir_.Write("TALLYDAY.HST", kDec20);
    dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
    test::RecordingFiles failing(files_);
    failing.failWhen = [&](const test::FileOperation& operation) {
      return operation.name == row.file && operation.kind == row.kind ? row.code : 0;
    };
    {
      Run run(*this, John(), &failing);
      EXPECT_EQ(FailureCode([&] { UpdateDailyDatabase(run.state); }), row.code);
      EXPECT_EQ(run.state.currentPath, dir_.File(row.file));
    }
    EXPECT_TRUE(SameBytes(kYesterday + kMary + kKate, Dat())) << "the database is not emptied";

    // The next run keeps the day once, empties the database and counts its call.
    Merge(John());
    EXPECT_TRUE(SameBytes(kDec20 + kDec21, Hst()));
    EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
  }
}

// Only a damaged database holds more callers than a block's count can say. The day change must not
// stop at it, or no call would be counted again: the first 32767 are kept and the day goes on.
TEST_F(HistoryTest, ADayOfMoreCallersThanABlockHoldsKeepsItsFirstOnes) {
  std::string database = kYesterday;
  for (int i = 0; i <= kMostCallersOfABlock; ++i) database += kDan;
  dir_.Write("TALLYDAY.HST", kDec20);
  dir_.Write("TALLYDAY.DAT", database);
  Merge(John());
  const std::string kept = Hst().substr(kDec20.size());
  ASSERT_EQ(kept.size(), kRecordSize * (1 + static_cast<std::size_t>(kMostCallersOfABlock)));
  EXPECT_EQ(DecodeCallerRecord(kept.substr(0, kRecordSize)).calls, kMostCallersOfABlock);
  EXPECT_TRUE(
      SameBytes(database.substr(kRecordSize, kept.size() - kRecordSize), kept.substr(kRecordSize)));
  EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
}

// An append cut short in its callers, or right after its header, behind a damaged byte: the
// search for the next day after the damage finds that header even where it ends the file, and
// the next day takes its place.
TEST_F(HistoryTest, ATornLastBlockBehindADamagedByteIsCutBeforeTheNextDay) {
  const struct {
    const char* what;
    std::string torn;
  } rows[] = {
      {"cut right after its header", HistoryHeaderBytes("12-20-2026", 1)},
      {"cut among its callers", HistoryHeaderBytes("12-20-2026", 3) + kMary},
      {"cut in its caller", HistoryHeaderBytes("12-20-2026", 1) + kMary.substr(0, 64)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string history = kDec19 + "x" + row.torn;
    const HistoryLayout layout = ScanHistory(history);
    ASSERT_EQ(layout.blocks.size(), 1u);
    EXPECT_EQ(layout.blocks[0].end(), kDec19.size());
    ASSERT_EQ(layout.skipped.size(), 1u);
    EXPECT_EQ(layout.skipped[0].offset, kDec19.size());
    EXPECT_EQ(layout.skipped[0].size, 1u);
    EXPECT_EQ(layout.keptEnd, kDec19.size() + 1);

    dir_.Write("TALLYDAY.HST", history);
    dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
    Merge(John());
    EXPECT_TRUE(SameBytes(kDec19 + "x" + kDec21, Hst()));
    EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
  }
}

}  // namespace
}  // namespace tally
