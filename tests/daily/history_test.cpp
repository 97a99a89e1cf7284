#include "daily/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/calendar.h"
#include "common/error_log.h"
#include "daily/daily_database.h"
#include "support/byte_diff.h"
#include "support/daily_fixture.h"
#include "support/failure_code.h"
#include "support/memory_files.h"
#include "support/recording_files.h"
#include "support/session_builders.h"

namespace tally {
namespace {

using test::FailureCode;
using Kind = test::FileOperation::Kind;
using platform::kDiskFull;
using platform::kDiskMediaError;
using platform::kDiskNotReady;
using platform::kPathFileAccessError;
using platform::kPermissionDenied;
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

// The call of the 23rd, after John's day.
SessionRecord Mary() {
  return test::Today({.name = "Mary Jones", .timeOfCall = "08:15", .baud = 9600, .minutes = 3});
}
const std::string kMaryOn23 = RecordBytes(
    {.name = "Mary Jones", .timeOfCall = "08:15", .baud = 9600, .calls = 1, .minutes = 3});
// The day John's call makes, as the history keeps it.
const std::string kDec22 = HistoryHeaderBytes("12-22-2026", 1) + kJohn;

std::string Garbage(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>('a' + i % 26);
  return bytes;
}

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

struct Torn {
  std::size_t offset = 0;
  std::size_t callers = 0;
  std::size_t whole = 0;
  bool operator==(const Torn&) const = default;
};

std::optional<Torn> TornOf(const HistoryLayout& layout) {
  if (!layout.torn) return std::nullopt;
  return Torn{layout.torn->offset, layout.torn->callers, layout.torn->whole};
}

TEST(ScanHistoryTest, FindsTheDaysSkipsWhatIsNoDayAndTellsATornLastBlock) {
  const struct {
    const char* what;
    std::string bytes;
    Spans blocks;   // offset, callers
    Spans skipped;  // offset, size
    std::size_t keptEnd;
    std::optional<Torn> torn{};
  } rows[] = {
      {"an empty file", "", {}, {}, 0},
      {"two days", kDec19 + kDec20, {{0, 2}, {195, 1}}, {}, 325},
      {"the line end a sysop made the file with", "\r\n", {}, {}, 0},
      {"torn inside its header", kDec19 + kDec20.substr(0, 30), {{0, 2}}, {}, 195},
      {"torn among its callers",
       kDec19 + HistoryHeaderBytes("12-20-2026", 3) + kMary,
       {{0, 2}},
       {},
       195,
       Torn{195, 3, 1}},
      {"torn in its first caller",
       kDec19 + kDec20.substr(0, 100),
       {{0, 2}},
       {},
       195,
       Torn{195, 1, 0}},
      {"torn in its third caller",
       kDec20 + HistoryHeaderBytes("12-21-2026", 3) + kMary + kKate + kDan.substr(0, 64),
       {{0, 1}},
       {},
       130,
       Torn{130, 3, 2}},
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
    EXPECT_EQ(TornOf(layout), row.torn);
  }
  const HistoryLayout two = ScanHistory(kDec19 + kDec20);
  ASSERT_EQ(two.blocks.size(), 2u);
  EXPECT_EQ(BlockDate(kDec19 + kDec20, two.blocks[1]), "12-20-2026");
  EXPECT_EQ(BlockRecords(kDec19 + kDec20, two.blocks[0]), kKate + kDan);
}

// What a reader takes and what it says of the rest: the whole records of a torn block are a day.
TEST(ScanHistoryTest, ReadersTakeATornBlocksWholeRecordsAndNameEveryPieceOfDamage) {
  const std::string torn =
      kDec20 + HistoryHeaderBytes("12-21-2026", 3) + kMary + kKate + kDan.substr(0, 15);
  const struct {
    const char* what;
    std::string bytes;
    Spans readable;  // offset, callers
    std::vector<std::string> damage;
  } rows[] = {
      {"whole days", kDec19 + kDec20, {{0, 2}, {195, 1}}, {}},
      {"a block torn in its third caller",
       torn,
       {{0, 1}, {130, 2}},
       {"the day 12-21-2026 at byte 130 is cut 50 bytes short: 2 of its 3 callers are whole"}},
      {"a block torn in its first caller",
       kDec19 + kDec20.substr(0, 100),
       {{0, 2}},
       {"the day 12-20-2026 at byte 195 is cut 30 bytes short: 0 of its 1 callers are whole"}},
      {"torn inside its header",
       kDec19 + kDec20.substr(0, 30),
       {{0, 2}},
       {"the last 30 bytes, from byte 195, are less than a record"}},
      {"the line end a sysop made the file with",
       "\r\n",
       {},
       {"the last 2 bytes, from byte 0, are less than a record"}},
      {"skipped pieces, then a torn block",
       Garbage(70) + kDec19 + "xyz" + torn,
       {{70, 2}, {268, 1}, {398, 2}},
       {"skipped 70 bytes at byte 0 that hold no whole day",
        "skipped 3 bytes at byte 265 that hold no whole day",
        "the day 12-21-2026 at byte 398 is cut 50 bytes short: 2 of its 3 callers are whole"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const HistoryLayout layout = ScanHistory(row.bytes);
    Spans readable;
    for (const HistoryBlock& block : ReadableBlocks(layout)) {
      readable.emplace_back(block.offset, block.callers);
    }
    EXPECT_EQ(readable, row.readable);
    EXPECT_EQ(HistoryDamage(row.bytes, layout), row.damage);
  }
  const HistoryLayout layout = ScanHistory(torn);
  const HistoryBlock kept = ReadableBlocks(layout).back();
  EXPECT_EQ(BlockDate(torn, kept), "12-21-2026");
  EXPECT_TRUE(SameBytes(kMary + kKate, BlockRecords(torn, kept)));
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

// The bytes a run's reads asked for of the file `name`.
std::uint64_t BytesRead(const test::RecordingFiles& journal, std::string_view name) {
  std::uint64_t read = 0;
  for (const test::FileOperation& operation : journal.operations) {
    if (operation.kind == Kind::Read && operation.name == name) {
      read += static_cast<std::uint64_t>(operation.size);
    }
  }
  return read;
}

// ---- Reading a long history in part ----

// One piece of a reading, as a value a test compares.
struct Piece {
  HistoryPiece::Kind kind = HistoryPiece::Kind::Block;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::size_t callers = 0;
  std::size_t whole = 0;
  bool operator==(const Piece&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Piece& piece) {
  return out << "{kind " << static_cast<int>(piece.kind) << " at " << piece.offset << ", "
             << piece.size << " bytes, " << piece.callers << " callers, " << piece.whole
             << " whole}";
}

// The pieces of the whole reading, from the layout that ScanHistory gives for all the bytes.
std::vector<Piece> WholeReading(std::string_view bytes) {
  const HistoryLayout layout = ScanHistory(bytes);
  std::vector<Piece> pieces;
  for (const HistoryBlock& block : layout.blocks) {
    pieces.push_back(
        {HistoryPiece::Kind::Block, block.offset, block.end() - block.offset, block.callers});
  }
  for (const SkippedBytes& skipped : layout.skipped) {
    pieces.push_back({HistoryPiece::Kind::Skipped, skipped.offset, skipped.size});
  }
  if (layout.torn) {
    pieces.push_back({HistoryPiece::Kind::Torn, layout.torn->offset,
                      bytes.size() - layout.torn->offset, layout.torn->callers,
                      layout.torn->whole});
  } else if (layout.keptEnd < bytes.size()) {
    pieces.push_back(
        {HistoryPiece::Kind::ShortTail, layout.keptEnd, bytes.size() - layout.keptEnd});
  }
  std::sort(pieces.begin(), pieces.end(),
            [](const Piece& a, const Piece& b) { return a.offset < b.offset; });
  return pieces;
}

// The pieces a reader meets from `start` on, one at a time.
std::vector<Piece> ReadingFrom(HistoryBytes& bytes, std::uint64_t start) {
  std::vector<Piece> pieces;
  for (std::uint64_t at = start; at < bytes.size();) {
    const HistoryPiece piece = PieceAt(bytes, at);
    pieces.push_back({piece.kind, piece.offset, piece.size, piece.callers, piece.whole});
    at += piece.size;
  }
  return pieces;
}

std::vector<Piece> From(const std::vector<Piece>& pieces, std::uint64_t start) {
  std::vector<Piece> after;
  for (const Piece& piece : pieces) {
    if (piece.offset >= start) after.push_back(piece);
  }
  return after;
}

// Where every reading passes: 0, or a whole block's header.
bool IsPlaceOfEveryReading(const std::vector<Piece>& whole, std::uint64_t at) {
  return at == 0 || std::any_of(whole.begin(), whole.end(), [&](const Piece& piece) {
           return piece.offset == at && piece.kind == HistoryPiece::Kind::Block;
         });
}

// The day of a block's header, in the bytes.
int DayOf(std::string_view bytes, std::uint64_t header) {
  return DayNumber(*ParseDatabaseDate(bytes.substr(header + 1, 10)));
}

// Twenty callers a day from the 1st of January 2008 on: 1,365 bytes a day, 8 MB in all, the last
// day the 5th of June 2024.
constexpr platform::LocalTime kLongFirst{2008, 1, 1};
constexpr int kLongDays = 6000;
constexpr std::size_t kLongBlock = 21 * kRecordSize;
const std::string& Long() {
  static const std::string history = test::LongHistory(kLongFirst, kLongDays, 20);
  return history;
}
std::string LongDays(int from, int count) {
  return Long().substr(static_cast<std::size_t>(from) * kLongBlock,
                       static_cast<std::size_t>(count) * kLongBlock);
}
std::string DateOf(int dayNumber) {
  return platform::FormatDate(DateOfDay(dayNumber));
}

struct LongRow {
  const char* what;
  std::string bytes;
  std::vector<std::uint64_t> places{};  // where else a place of every reading is asked for
};

// Long histories with what the readers must get right: damage at the start, in the middle and at
// the end, a torn block, a count that runs into later days, a caller that reads as a header and
// counts over the days after it, and dates kept twice where the clock was set back.
const std::vector<LongRow>& LongRows() {
  static const std::vector<LongRow> rows = [] {
    const int first = DayNumber(kLongFirst);
    const int last = first + kLongDays - 1;
    std::string countPastTheEnd = Long();
    countPastTheEnd.replace((kLongDays - 10) * kLongBlock + 51, 2, "\xFF\x7F");
    // The first header that a count of 32767 carries past the end.
    const std::size_t edge = (Long().size() - kLongestBlock) / kLongBlock + 1;
    std::string countAtTheEdge = Long();
    countAtTheEdge.replace(edge * kLongBlock + 51, 2, "\xFF\x7F");
    const std::uint64_t lookalikeAt = 4000 * kLongBlock + 5 * kRecordSize;
    std::string lookalike = Long();
    lookalike.replace(lookalikeAt, kRecordSize, HistoryHeaderBytes(DateOf(first + 4000), 30000));
    // A probe of the bisection can land on such a caller rather than on a day's header.
    std::string lookalikes = Long();
    for (int day = 0; day < kLongDays; ++day) {
      lookalikes.replace(day * kLongBlock + 10 * kRecordSize, kRecordSize,
                         HistoryHeaderBytes(DateOf(first + day), 1));
    }
    return std::vector<LongRow>{
        {"whole days", Long()},
        {"damage at the start", Garbage(1000) + Long()},
        {"damage in the middle, which moves the days off the slots",
         LongDays(0, 3000) + "xyz" + Garbage(700) + LongDays(3000, 3000)},
        {"a torn last block",
         Long() + HistoryHeaderBytes(DateOf(last + 1), 5) + kMary + kKate + kDan.substr(0, 30)},
        {"a count near the end that runs into the days after it", countPastTheEnd},
        {"a count that runs past the end from as far back as one can", countAtTheEdge},
        {"a caller that reads as a header counting over 30000 records",
         lookalike,
         {lookalikeAt, lookalikeAt + 1, lookalikeAt + 64, lookalikeAt + 3000}},
        {"damage, then a caller in every day whose record reads as a header",
         Garbage(700) + lookalikes},
        {"the clock set back three days in the middle and at the end",
         LongDays(0, 3000) + LongDays(2997, 3003) + LongDays(5997, 3)},
    };
  }();
  return rows;
}

TEST(HistoryReaderTest, ATailReadingFindsWhatTheWholeReadingFindsThere) {
  for (const LongRow& row : LongRows()) {
    SCOPED_TRACE(row.what);
    const std::vector<Piece> whole = WholeReading(row.bytes);
    HistoryBytes bytes(row.bytes);
    const std::uint64_t start = StartOfTail(bytes);
    EXPECT_TRUE(IsPlaceOfEveryReading(whole, start)) << start;
    EXPECT_LE(start, bytes.size() - kLongestBlock);
    EXPECT_GT(start, bytes.size() - 2 * kLongestBlock) << "the tail reading starts too far back";
    EXPECT_EQ(ReadingFrom(bytes, start), From(whole, start));
    // The layout a run appends by holds the tail's pieces, the damage among them and the torn end.
    const HistoryLayout tail = ScanHistory(bytes, start);
    const HistoryLayout all = ScanHistory(row.bytes);
    EXPECT_EQ(tail.keptEnd, all.keptEnd);
    EXPECT_EQ(TornOf(tail), TornOf(all));
    ASSERT_FALSE(tail.blocks.empty());
    EXPECT_EQ(tail.blocks.back().offset, all.blocks.back().offset);
    EXPECT_EQ(tail.skipped.size(),
              static_cast<std::size_t>(std::count_if(
                  all.skipped.begin(), all.skipped.end(),
                  [&](const SkippedBytes& skipped) { return skipped.offset >= start; })));
  }
}

TEST(HistoryReaderTest, ASyncPointIsWhereTheWholeReadingPassesAndNearTheAskedPlace) {
  for (const LongRow& row : LongRows()) {
    SCOPED_TRACE(row.what);
    const std::vector<Piece> whole = WholeReading(row.bytes);
    HistoryBytes bytes(row.bytes);
    std::vector<std::uint64_t> places = row.places;
    for (std::uint64_t at = 0; at < bytes.size(); at += 499'999) places.push_back(at);
    for (const Piece& piece : whole) {
      if (piece.kind != HistoryPiece::Kind::Block) places.push_back(piece.offset + 1);
    }
    for (const std::uint64_t at : places) {
      SCOPED_TRACE("at " + std::to_string(at));
      const std::uint64_t sync = SyncPoint(bytes, at);
      EXPECT_LE(sync, at);
      EXPECT_TRUE(IsPlaceOfEveryReading(whole, sync)) << sync;
      // The last block that starts at or before the place: no more than a block back in whole
      // days, and within a long block's reach of a caller that reads as a header.
      std::uint64_t lastBlock = 0;
      for (const Piece& piece : whole) {
        if (piece.kind == HistoryPiece::Kind::Block && piece.offset <= at) lastBlock = piece.offset;
      }
      if (row.bytes == Long()) {
        EXPECT_EQ(sync, lastBlock);
      } else if (at >= 3 * kLongestBlock) {
        EXPECT_GT(sync, at - 3 * kLongestBlock);
      }
    }
  }
}

// A report asks for the days from a date on: the reading from StartOfDays meets every block the
// whole reading finds of that date or later, with the same pieces after its start, and starts
// near the first of them.
TEST(HistoryReaderTest, TheDaysFromADateOnAreTheWholeReadingsAndFoundNearThem) {
  const int first = DayNumber(kLongFirst);
  const int last = first + kLongDays - 1;
  const struct {
    const char* what;
    int day;
  } days[] = {
      {"a date before the first block", first - 10},
      {"the first block's", first},
      {"a day in the middle", first + 2999},
      {"a day after the damage in the middle", first + 3001},
      {"a day kept twice in the middle", first + 2998},
      {"the day before the last", last - 1},
      {"the last block's", last},
      {"a date after the last", last + 5},
  };
  for (const LongRow& row : LongRows()) {
    SCOPED_TRACE(row.what);
    const std::vector<Piece> whole = WholeReading(row.bytes);
    for (const auto& asked : days) {
      SCOPED_TRACE(asked.what);
      test::MemoryFiles memory;
      memory.Put("HOME/TALLYDAY.HST", row.bytes);
      test::RecordingFiles recording(memory);
      const auto file = recording.Open("HOME/TALLYDAY.HST", platform::OpenMode::ExistingRecords);
      HistoryBytes bytes(*file);
      const std::uint64_t start = StartOfDays(bytes, asked.day);
      EXPECT_TRUE(IsPlaceOfEveryReading(whole, start)) << start;
      const std::vector<Piece> reading = ReadingFrom(bytes, start);
      EXPECT_EQ(reading, From(whole, start));
      std::vector<std::uint64_t> expected, met;
      for (const Piece& piece : whole) {
        if (piece.kind == HistoryPiece::Kind::Block &&
            DayOf(row.bytes, piece.offset) >= asked.day) {
          expected.push_back(piece.offset);
        }
      }
      for (const Piece& piece : reading) {
        if (piece.kind == HistoryPiece::Kind::Block &&
            DayOf(row.bytes, piece.offset) >= asked.day) {
          met.push_back(piece.offset);
        }
      }
      EXPECT_EQ(met, expected);
      const std::uint64_t firstOfThem = expected.empty() ? bytes.size() : expected.front();
      EXPECT_LE(firstOfThem - start, kLongestBlock + 2 * 1024 * 1024);
      // A question about the last days reads a small part of the file, never all of it.
      if (asked.day >= last - 1) {
        EXPECT_LT(BytesRead(recording, "TALLYDAY.HST"), 2 * kLongestBlock + 1024 * 1024);
      }
    }
  }
}

const std::string kReading = " Reading TallyDay DataBase...";
const std::string kAdding21 = " Adding 12-21-2026 to the History File...";
const std::string kSearching = " Searching/Adding UserInfo to the DataBase...";

class HistoryTest : public test::DailyFixture {
 protected:
  std::string Hst() const { return dir_.Read("TALLYDAY.HST"); }
  std::string Hsp() const { return dir_.Read("TALLYDAY.HSP"); }
  // A home folder with none of the files of a history and of ERROR.LOG, and a fresh screen.
  void Clear() {
    for (const char* name : {"TALLYDAY.HST", "TALLYDAY.HSP", "ERROR.LOG"}) {
      std::filesystem::remove_all(dir_.path() / name);
    }
    screen_ = test::ScreenModel();
  }
  // The screen's status lines from row 9 down, and nothing below them.
  void ExpectStatusLines(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i <= lines.size(); ++i) {
      const int row = 9 + static_cast<int>(i);
      SCOPED_TRACE("row " + std::to_string(row));
      EXPECT_EQ(screen_.Text(row, 6), i < lines.size() ? lines[i] : "");
    }
  }
};

TEST_F(HistoryTest, TheFinishedDayIsAppendedAndFlushedBeforeTheDatabaseIsEmptied) {
  dir_.Write("TALLYDAY.HST", kDec19 + kDec20);
  dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
  test::RecordingFiles journal(files_);
  {
    Run run(*this, John(), &journal);
    test::MergeOwnCall(run.state);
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
      // A block cut short of another day than the database's: its whole records are all there is
      // of it, and its header comes to count them.
      {"a torn block of another day keeps its whole records",
       HistoryHeaderBytes("12-19-2026", 3) + kKate + kDan + kMary.substr(0, 20),
       kYesterday + kMary + kKate, HistoryHeaderBytes("12-19-2026", 2) + kKate + kDan + kDec21},
      {"a torn block of another day without a whole record",
       kDec19 + HistoryHeaderBytes("12-20-2026", 2) + kMary.substr(0, 64),
       kYesterday + kMary + kKate, kDec19 + kDec21},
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
      // Its callers are not thrown away unseen: they are kept as the day before the run's.
      {"a database whose header carries no date", kDec20, Garbage(65) + kMary,
       kDec20 + HistoryHeaderBytes("12-21-2026", 1) + kMary},
  };
  // The same after the long history of a board that has run for years, of which a run reads the
  // tail alone: a count can reach no further back than the longest block.
  for (const std::string& before : {std::string(), Long()}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (before.empty() ? "" : ", after 6000 days"));
      dir_.Write("TALLYDAY.HST", before + row.history);
      dir_.Write("TALLYDAY.DAT", row.database);
      test::RecordingFiles journal(files_);
      {
        Run run(*this, John(), &journal);
        test::MergeOwnCall(run.state);
      }
      const std::string kept = Hst();
      EXPECT_TRUE(kept.starts_with(before)) << "a byte of the earlier days changed";
      EXPECT_TRUE(SameBytes(row.expected, std::string_view(kept).substr(before.size())));
      EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
      if (!before.empty()) {
        EXPECT_LT(BytesRead(journal, "TALLYDAY.HST"), 2 * kLongestBlock + 1024 * 1024);
      }
    }
  }
}

// A run on a long history says the damage it meets in the tail it reads; damage further back,
// where no append can change what the bytes mean, is for a report of those days to name.
TEST_F(HistoryTest, OnALongHistoryARunSaysTheDamageOfTheTailItReads) {
  const std::string history = Garbage(100) + Long() + "xyz" + kDec19;
  dir_.Write("TALLYDAY.HST", history);
  dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
  Merge(John());
  ExpectStatusLines(
      {kReading, " TALLYDAY.HST is damaged: see ERROR.LOG...", kAdding21, kSearching});
  EXPECT_EQ(dir_.Read("ERROR.LOG"),
            ErrorRecord(platform::kBadRecordLength,
                        dir_.File("TALLYDAY.HST") + ": skipped 3 bytes at byte " +
                            std::to_string(100 + Long().size()) + " that hold no whole day",
                        test::Dec22()));
  EXPECT_TRUE(SameBytes(history + kDec21, Hst()));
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
    test::MergeOwnCall(run.state);
  }
  for (const std::string& step : journal.Journal())
    EXPECT_EQ(step.find("TALLYDAY.HST"), std::string::npos) << step;
  EXPECT_TRUE(SameBytes(kDec20, Hst()));
}

// A run that fails after the day is in the history, before the database is emptied, leaves
// both files as they were; the next run finds the day kept, keeps it once and counts its call.
TEST_F(HistoryTest, AFailedEmptyingLeavesTheDayToTheNextRunOnce) {
  dir_.Write("TALLYDAY.HST", kDec19);
  dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
  test::RecordingFiles failing(files_);
  failing.failWhen = [&](const test::FileOperation& operation) {
    return operation.name == "TALLYDAY.DAT" && operation.kind == Kind::Truncate ? kDiskNotReady : 0;
  };
  {
    Run run(*this, John(), &failing);
    EXPECT_EQ(FailureCode([&] { test::MergeOwnCall(run.state); }), kDiskNotReady);
    EXPECT_EQ(run.state.currentPath, DatPath());
  }
  EXPECT_TRUE(SameBytes(kYesterday + kMary + kKate, Dat())) << "the database is not emptied";
  EXPECT_TRUE(SameBytes(kDec19 + kDec21, Hst()));

  Merge(John());
  EXPECT_TRUE(SameBytes(kDec19 + kDec21, Hst()));
  EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
}

// A TALLYDAY.HSP whose days went to the history but that cannot be emptied (another user's file,
// which the run could only read) stops nothing: the run says so and goes on, and the next day
// change finds those days in the history and does not append them again.
TEST_F(HistoryTest, AWaitingFileThatCannotBeEmptiedStopsNothingAndKeepsNoDayTwice) {
  dir_.Write("TALLYDAY.HST", kDec19);
  dir_.Write("TALLYDAY.HSP", kDec20);
  dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
  test::RecordingFiles refusing(files_);
  refusing.failWhen = [&](const test::FileOperation& operation) {
    return operation.name == "TALLYDAY.HSP" && operation.kind == Kind::Truncate ? kPermissionDenied
                                                                                : 0;
  };
  {
    Run run(*this, John(), &refusing);
    EXPECT_EQ(FailureCode([&] { test::MergeOwnCall(run.state); }), 0);
  }
  EXPECT_TRUE(SameBytes(kDec19 + kDec20 + kDec21, Hst()));
  EXPECT_TRUE(SameBytes(kDec20, Hsp()));
  EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
  ExpectStatusLines({kReading, " Adding 2 Days, 12-20-2026 to 12-21-2026, to the History File...",
                     " TALLYDAY.HSP Error 70: its Days are in the History File...", kSearching});
  EXPECT_EQ(dir_.Read("ERROR.LOG"),
            ErrorRecord(kPermissionDenied, "Permission Denied:  " + dir_.File("TALLYDAY.HSP"),
                        test::Dec22()));

  clock_.Set({2026, 12, 23, 8, 15, 0});
  screen_ = test::ScreenModel();
  Merge(Mary());
  clock_.Set(test::Dec22());
  EXPECT_TRUE(SameBytes(kDec19 + kDec20 + kDec21 + kDec22, Hst()));
  EXPECT_EQ(Hsp(), "");
  ExpectStatusLines({kReading, " Adding 12-22-2026 to the History File...", kSearching});
}

// Whatever keeps the history from taking the finished day, the day waits in TALLYDAY.HSP, the new
// day's call is counted, and the run says so on its screen and in ERROR.LOG. The next day change
// whose history takes its day adds the waiting day first, in the same append.
TEST_F(HistoryTest, AHistoryThatCannotTakeTheDayLeavesItWaitingAndTheCallIsCounted) {
  const std::string hst = dir_.File("TALLYDAY.HST");
  const struct {
    const char* what;
    bool folder;  // a folder stands at TALLYDAY.HST; otherwise this operation on it fails:
    Kind kind;
    int code;
    std::string message;
    // The day's bytes are in the history all the same (not known to be on disk): the next day
    // change finds them there and does not add the day again.
    bool written = false;
  } rows[] = {
      {"a folder in its place", true, Kind::Open, kPathFileAccessError,
       "Path/File Access Error:  " + hst},
      {"a file the board's user may not write", false, Kind::Write, kPermissionDenied,
       "Permission Denied:  " + hst},
      {"a full disk", false, Kind::Write, kDiskFull, "Disk Full:  " + hst},
      {"a read that fails", false, Kind::Read, kDiskMediaError, "Disk Media Error:  " + hst},
      {"a flush that fails", false, Kind::Flush, kDiskMediaError, "Disk Media Error:  " + hst,
       true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Clear();
    if (row.folder) {
      std::filesystem::create_directory(dir_.path() / "TALLYDAY.HST");
    } else {
      dir_.Write("TALLYDAY.HST", kDec20);
    }
    dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
    test::RecordingFiles failing(files_);
    failing.failWhen = [&](const test::FileOperation& operation) {
      return operation.name == "TALLYDAY.HST" && operation.kind == row.kind ? row.code : 0;
    };
    {
      Run run(*this, John(), &failing);
      EXPECT_EQ(FailureCode([&] { test::MergeOwnCall(run.state); }), 0);
      EXPECT_EQ(run.state.currentPath, DatPath());
    }
    EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
    EXPECT_TRUE(SameBytes(kDec21, Hsp()));
    if (!row.folder) {
      EXPECT_TRUE(SameBytes(kDec20 + (row.written ? kDec21 : ""), Hst()));
    }
    const std::string waits =
        " History File Error " + std::to_string(row.code) + ": 12-21-2026 waits in TALLYDAY.HSP...";
    ExpectStatusLines(row.kind == Kind::Open || row.kind == Kind::Read
                          ? std::vector<std::string>{kReading, waits, kSearching}
                          : std::vector<std::string>{kReading, kAdding21, waits, kSearching});
    EXPECT_EQ(dir_.Read("ERROR.LOG"), ErrorRecord(row.code, row.message, test::Dec22()));

    // Made writable, the history takes the waiting day with the next one.
    if (row.folder) {
      std::filesystem::remove(dir_.path() / "TALLYDAY.HST");
      dir_.Write("TALLYDAY.HST", kDec20);
    }
    clock_.Set({2026, 12, 23, 8, 15, 0});
    screen_ = test::ScreenModel();
    Merge(Mary());
    EXPECT_TRUE(SameBytes(kDec20 + kDec21 + kDec22, Hst()));
    EXPECT_EQ(Hsp(), "") << "the waiting day stays in TALLYDAY.HSP";
    EXPECT_TRUE(SameBytes(HeaderBytes("12-23-2026") + kMaryOn23, Dat()));
    ExpectStatusLines({kReading,
                       row.written
                           ? " Adding 12-22-2026 to the History File..."
                           : " Adding 2 Days, 12-21-2026 to 12-22-2026, to the History File...",
                       kSearching});
    EXPECT_EQ(dir_.Read("ERROR.LOG"), ErrorRecord(row.code, row.message, test::Dec22()));
    clock_.Set(test::Dec22());
  }
}

// A history that stays unwritable for days costs one block a day in TALLYDAY.HSP and one line and
// one record at each day change; the runs between them do nothing more than without a history.
TEST_F(HistoryTest, WhileTheHistoryRefusesEachDayChangeAddsOneBlockAndOneRecord) {
  std::filesystem::create_directory(dir_.path() / "TALLYDAY.HST");
  dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
  Merge(John());                                                      // 22nd: keeps the 21st
  Merge(test::Today({.name = "Kate Morris", .timeOfCall = "1510"}));  // the same day
  const std::string dec22 = Dat();
  clock_.Set({2026, 12, 23, 8, 15, 0});
  Merge(Mary());  // 23rd: keeps the 22nd
  clock_.Set(test::Dec22());
  const std::string dec22Block = HistoryHeaderBytes("12-22-2026", 2) + dec22.substr(kRecordSize);
  EXPECT_TRUE(SameBytes(kDec21 + dec22Block, Hsp()));
  const std::string message = "Path/File Access Error:  " + dir_.File("TALLYDAY.HST");
  EXPECT_EQ(dir_.Read("ERROR.LOG"),
            ErrorRecord(kPathFileAccessError, message, test::Dec22()) +
                ErrorRecord(kPathFileAccessError, message, {2026, 12, 23, 8, 15, 0}));
  EXPECT_TRUE(SameBytes(HeaderBytes("12-23-2026") + kMaryOn23, Dat()));
}

// Only when neither file takes the finished day does the run fail: the database stays as it was
// rather than lose that day, and the next run with room keeps it.
TEST_F(HistoryTest, ADayThatCanBeKeptNowhereFailsTheRunAndLeavesTheDatabase) {
  dir_.Write("TALLYDAY.HST", kDec20);
  dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
  test::RecordingFiles full(files_);
  full.failWhen = [](const test::FileOperation& operation) {
    return operation.kind == Kind::Write && operation.name != "TALLYDAY.DAT" ? kDiskFull : 0;
  };
  {
    Run run(*this, John(), &full);
    EXPECT_EQ(FailureCode([&] { test::MergeOwnCall(run.state); }), kDiskFull);
    EXPECT_EQ(run.state.currentPath, dir_.File("TALLYDAY.HSP"));
  }
  EXPECT_TRUE(SameBytes(kYesterday + kMary + kKate, Dat()));
  EXPECT_TRUE(SameBytes(kDec20, Hst()));
  EXPECT_EQ(Hsp(), "");
  // The history's own record is there; the run's failure is the error handler's to record.
  EXPECT_EQ(dir_.Read("ERROR.LOG"),
            ErrorRecord(kDiskFull, "Disk Full:  " + dir_.File("TALLYDAY.HST"), test::Dec22()));

  Merge(John());
  EXPECT_TRUE(SameBytes(kDec20 + kDec21, Hst()));
  EXPECT_EQ(Hsp(), "");
  EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
}

// Every waiting day reaches the history once, whatever a run that died or failed left behind.
TEST_F(HistoryTest, EachWaitingDayReachesTheHistoryOnce) {
  const std::string dec20Torn = HistoryHeaderBytes("12-20-2026", 3) + kMary + kKate + "\x01\x02";
  const std::string dec20Kept = HistoryHeaderBytes("12-20-2026", 2) + kMary + kKate;
  const struct {
    const char* what;
    std::optional<std::string> history;  // nothing: a folder in its place
    std::string waiting;
    std::optional<std::string> expectedHistory;
    std::string expectedWaiting;
  } rows[] = {
      {"a day waits", kDec19, kDec20, kDec19 + kDec20 + kDec21, ""},
      {"the days went to the history, and the run died before it emptied either file",
       kDec19 + kDec20 + kDec21, kDec20, kDec19 + kDec20 + kDec21, ""},
      {"a waiting day the history holds, not as its last block: a run could not empty the file",
       kDec20 + kDec19, kDec20, kDec20 + kDec19 + kDec21, ""},
      {"the run that appended them died in the finished day's block",
       kDec19 + kDec20 + kDec21.substr(0, 150), kDec20, kDec19 + kDec20 + kDec21, ""},
      {"the run that appended them died in the waiting day's block", kDec19 + kDec20.substr(0, 100),
       kDec20, kDec19 + kDec20 + kDec21, ""},
      {"the day waits already: a run kept it there and died before it emptied the database", kDec19,
       kDec20 + kDec21, kDec19 + kDec20 + kDec21, ""},
      {"the waiting day's block is torn: its whole records go", kDec19, dec20Torn,
       kDec19 + dec20Kept + kDec21, ""},
      {"the finished day's block is torn in the waiting file", kDec19,
       kDec20 + kDec21.substr(0, 140), kDec19 + kDec20 + kDec21, ""},
      {"an empty waiting file, as a move leaves it", kDec19, "", kDec19 + kDec21, ""},
      {"still refused: the day waits already", std::nullopt, kDec20 + kDec21, std::nullopt,
       kDec20 + kDec21},
      {"still refused: the day's block was cut short", std::nullopt, kDec20 + kDec21.substr(0, 70),
       std::nullopt, kDec20 + kDec21},
      {"still refused: another day's block was cut short", std::nullopt, dec20Torn, std::nullopt,
       dec20Kept + kDec21},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Clear();
    if (row.history) {
      dir_.Write("TALLYDAY.HST", *row.history);
    } else {
      std::filesystem::create_directory(dir_.path() / "TALLYDAY.HST");
    }
    dir_.Write("TALLYDAY.HSP", row.waiting);
    dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
    Merge(John());
    if (row.expectedHistory) {
      EXPECT_TRUE(SameBytes(*row.expectedHistory, Hst()));
    }
    EXPECT_TRUE(SameBytes(row.expectedWaiting, Hsp()));
    EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
  }
}

// A TALLYDAY.HSP that could not be emptied for months or years: its day is found far back in a
// long history, by its date, and not kept again.
TEST_F(HistoryTest, AWaitingDayFoundFarBackInALongHistoryIsNotKeptAgain) {
  // Days of 1,100 callers after it: longer than the span a bisection narrows to.
  const struct {
    const char* what;
    int daysSince;  // the days kept after it, from the 21st of December 2026 on
  } rows[] = {
      {"in the tail a run reads", 10},
      {"further back than the tail", 40},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Clear();
    const int finished = DayNumber({2026, 12, 21}) + row.daysSince;
    const std::string date = platform::FormatDate(DateOfDay(finished));
    const std::string history =
        Long() + kDec19 + kDec20 + test::LongHistory({2026, 12, 21}, row.daysSince, 1100);
    dir_.Write("TALLYDAY.HST", history);
    dir_.Write("TALLYDAY.HSP", kDec20);
    dir_.Write("TALLYDAY.DAT", HeaderBytes(date) + kMary + kKate);
    const platform::LocalTime today = DateOfDay(finished + 1);
    clock_.Set({today.year, today.month, today.day, 8, 15, 0});
    test::RecordingFiles journal(files_);
    {
      Run run(*this, Mary(), &journal);
      test::MergeOwnCall(run.state);
    }
    clock_.Set(test::Dec22());
    const std::string kept = Hst();
    EXPECT_TRUE(kept.starts_with(history));
    EXPECT_TRUE(SameBytes(HistoryHeaderBytes(date, 2) + kMary + kKate,
                          std::string_view(kept).substr(history.size())));
    EXPECT_EQ(Hsp(), "");
    ExpectStatusLines({kReading, " Adding " + date + " to the History File...", kSearching});
    EXPECT_LT(BytesRead(journal, "TALLYDAY.HST"), kept.size() - 2 * 1024 * 1024);
  }
}

// A TALLYDAY.HSP the run cannot read keeps its days; the finished day goes to the history.
TEST_F(HistoryTest, AWaitingFileThatCannotBeReadKeepsItsDaysAndTheHistoryTakesTheDay) {
  dir_.Write("TALLYDAY.HST", kDec19);
  std::filesystem::create_directory(dir_.path() / "TALLYDAY.HSP");
  dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
  Merge(John());
  EXPECT_TRUE(SameBytes(kDec19 + kDec21, Hst()));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "TALLYDAY.HSP"));
  EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
  ExpectStatusLines({kReading, " TALLYDAY.HSP Error 75: its Days wait...", kAdding21, kSearching});
  EXPECT_EQ(dir_.Read("ERROR.LOG"),
            ErrorRecord(kPathFileAccessError,
                        "Path/File Access Error:  " + dir_.File("TALLYDAY.HSP"), test::Dec22()));
}

// Damage in either file is said once a file, however many pieces it has: a status line and one
// record naming the file and the first piece.
TEST_F(HistoryTest, DamageMetInEitherFileIsSaidOnTheScreenAndInErrorLog) {
  const std::string hst = dir_.File("TALLYDAY.HST");
  const std::string hsp = dir_.File("TALLYDAY.HSP");
  const struct {
    const char* what;
    std::string history;
    std::optional<std::string> waiting;
    std::vector<std::string> lines;  // between " Reading..." and " Searching..."
    std::string log;                 // the messages of ERROR.LOG's records, one after another
  } rows[] = {
      {"a whole history", kDec19, std::nullopt, {kAdding21}, ""},
      {"a history cut in its last block",
       kDec19 + kDec20.substr(0, 100),
       std::nullopt,
       {" TALLYDAY.HST is damaged: see ERROR.LOG...", kAdding21},
       hst + ": the day 12-20-2026 at byte 195 is cut 30 bytes short: 0 of its 1 callers are "
             "whole"},
      {"three pieces of damage",
       "xyz" + kDec19 + Garbage(80) + kDec20 + "\r\n",
       std::nullopt,
       {" TALLYDAY.HST is damaged: see ERROR.LOG...", kAdding21},
       hst + ": skipped 3 bytes at byte 0 that hold no whole day, and 2 more pieces of damage"},
      {"a damaged waiting file",
       kDec19,
       Garbage(10) + kDec20,
       {" TALLYDAY.HSP is damaged: see ERROR.LOG...",
        " Adding 2 Days, 12-20-2026 to 12-21-2026, to the History File..."},
       hsp + ": skipped 10 bytes at byte 0 that hold no whole day"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Clear();
    dir_.Write("TALLYDAY.HST", row.history);
    if (row.waiting) dir_.Write("TALLYDAY.HSP", *row.waiting);
    dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
    Merge(John());
    std::vector<std::string> lines = {kReading};
    lines.insert(lines.end(), row.lines.begin(), row.lines.end());
    lines.push_back(kSearching);
    ExpectStatusLines(lines);
    const std::string log = dir_.Exists("ERROR.LOG") ? dir_.Read("ERROR.LOG") : "";
    EXPECT_EQ(log, row.log.empty()
                       ? ""
                       : ErrorRecord(platform::kBadRecordLength, row.log, test::Dec22()));
  }
}

// What a file is repaired with reaches the disk before the new days: a cut that kept the append
// and lost the repair would leave a count that swallows the days after it, or a torn tail behind
// a shorter new block.
TEST_F(HistoryTest, TheRepairIsOnDiskBeforeTheNewDaysAreWritten) {
  const struct {
    const char* what;
    std::string history;
    std::size_t repairs;  // writes and truncations before the append
  } rows[] = {
      {"a whole history needs none", kDec19 + kDec20, 0},
      {"a count that runs into the next day", HistoryHeaderBytes("12-19-2026", 5) + kKate + kDec20,
       1},
      {"a torn block of another day",
       kDec19 + HistoryHeaderBytes("12-20-2026", 3) + kMary + kKate.substr(0, 9), 2},
      {"a torn block of the finished day", kDec20 + kDec21.substr(0, 150), 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Clear();
    dir_.Write("TALLYDAY.HST", row.history);
    dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
    test::RecordingFiles journal(files_);
    {
      Run run(*this, John(), &journal);
      test::MergeOwnCall(run.state);
    }
    std::vector<std::string> steps;
    for (const test::FileOperation& operation : journal.operations) {
      if (operation.name != "TALLYDAY.HST") continue;
      if (operation.kind == Kind::Write && operation.bytes == kDec21) {
        steps.push_back("append");
      } else if (operation.kind == Kind::Write || operation.kind == Kind::Truncate) {
        steps.push_back("repair");
      } else if (operation.kind == Kind::Flush) {
        steps.push_back("flush");
      }
    }
    std::vector<std::string> expected(row.repairs, "repair");
    if (row.repairs > 0) expected.push_back("flush");
    expected.push_back("append");
    expected.push_back("flush");
    EXPECT_EQ(steps, expected);
  }
}

// A day kept in TALLYDAY.HSP is on disk, name and all, before the database is emptied; days that
// went from there to the history are in it on disk before TALLYDAY.HSP is emptied, and that
// before the database is.
TEST_F(HistoryTest, EachMoveOfADayIsOnDiskBeforeTheFileItLeavesIsEmptied) {
  const auto stepsOf = [](const std::vector<std::string>& journal) {
    std::vector<std::string> steps;
    for (const std::string& step : journal) {
      if (step.find("TALLYDAY.HS") != std::string::npos || step == "truncate 0 TALLYDAY.DAT" ||
          step.starts_with("flush folder")) {
        steps.push_back(step);
      }
    }
    return steps;
  };
  std::filesystem::create_directory(dir_.path() / "TALLYDAY.HST");
  dir_.Write("TALLYDAY.DAT", kYesterday + kMary + kKate);
  test::RecordingFiles waits(files_);
  {
    Run run(*this, John(), &waits);
    test::MergeOwnCall(run.state);
  }
  const std::string home = dir_.path().filename().string();
  EXPECT_EQ(
      stepsOf(waits.Journal()),
      (std::vector<std::string>{"open TALLYDAY.HST", "create TALLYDAY.HSP", "read TALLYDAY.HSP",
                                "write TALLYDAY.HSP", "flush TALLYDAY.HSP", "flush folder " + home,
                                "close TALLYDAY.HSP", "truncate 0 TALLYDAY.DAT"}));

  std::filesystem::remove(dir_.path() / "TALLYDAY.HST");
  dir_.Write("TALLYDAY.HST", kDec19);
  clock_.Set({2026, 12, 23, 8, 15, 0});
  test::RecordingFiles moves(files_);
  {
    Run run(*this, Mary(), &moves);
    test::MergeOwnCall(run.state);
  }
  clock_.Set(test::Dec22());
  EXPECT_EQ(stepsOf(moves.Journal()),
            (std::vector<std::string>{"open TALLYDAY.HST", "read TALLYDAY.HST", "open TALLYDAY.HSP",
                                      "read TALLYDAY.HSP", "write TALLYDAY.HST",
                                      "flush TALLYDAY.HST", "truncate 0 TALLYDAY.HSP",
                                      "flush TALLYDAY.HSP", "close TALLYDAY.HSP",
                                      "close TALLYDAY.HST", "truncate 0 TALLYDAY.DAT"}));
  EXPECT_TRUE(SameBytes(kDec19 + kDec21 + kDec22, Hst()));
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
// search for the next day after the damage finds that header even where it ends the file, so the
// torn block keeps its whole records (none: it goes) and the next day follows them.
TEST_F(HistoryTest, ATornLastBlockBehindADamagedByteIsFoundAndTheNextDayFollowsIt) {
  const struct {
    const char* what;
    std::string torn;
    std::string kept;
  } rows[] = {
      {"cut right after its header", HistoryHeaderBytes("12-20-2026", 1), ""},
      {"cut among its callers", HistoryHeaderBytes("12-20-2026", 3) + kMary,
       HistoryHeaderBytes("12-20-2026", 1) + kMary},
      {"cut in its caller", HistoryHeaderBytes("12-20-2026", 1) + kMary.substr(0, 64), ""},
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
    EXPECT_TRUE(SameBytes(kDec19 + "x" + row.kept + kDec21, Hst()));
    EXPECT_TRUE(SameBytes(kToday + kJohn, Dat()));
  }
}

}  // namespace
}  // namespace tally
