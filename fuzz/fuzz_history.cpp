// TALLYDAY.HST from any bytes. The reader's layout covers the bytes exactly, blocks, skipped
// damage and the torn tail in order; every block has a whole header and all its callers; the torn
// tail is less than a record or a torn block, a header whose callers run past the end, of which
// the whole records are read; and the file cut back to where the torn tail starts holds the same
// days. Then a run keeps a finished day in it: the day is appended once (not at all when the last
// whole block is its block), after the blocks, the torn block's whole records (when it is of
// another day) and the damage that were there, which a reader still finds as they were. The same
// bytes as TALLYDAY.HSP, with a history that refuses the day, end the same way. The readers of a
// part (the run's tail, a report's days from a date on, a place every reading passes) give places
// of the whole reading and find its pieces from there; and all of it holds of the bytes between
// megabytes of whole days, where those readers look at a part of the file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "common/calendar.h"
#include "daily/caller_record.h"
#include "daily/history.h"
#include "fuzz_support.h"
#include "platform/failure.h"

namespace {

using tally::HistoryLayout;
using tally::kRecordSize;

bool SameLayout(const HistoryLayout& a, const HistoryLayout& b) {
  if (a.blocks.size() != b.blocks.size() || a.skipped.size() != b.skipped.size()) return false;
  for (std::size_t i = 0; i < a.blocks.size(); ++i) {
    if (a.blocks[i].offset != b.blocks[i].offset || a.blocks[i].callers != b.blocks[i].callers) {
      return false;
    }
  }
  for (std::size_t i = 0; i < a.skipped.size(); ++i) {
    if (a.skipped[i].offset != b.skipped[i].offset || a.skipped[i].size != b.skipped[i].size) {
      return false;
    }
  }
  return true;
}

void CheckLayout(std::string_view bytes, const HistoryLayout& layout) {
  // Walk the pieces in the order of their offsets: each starts where the one before ended.
  std::size_t at = 0;
  std::size_t block = 0;
  std::size_t skipped = 0;
  while (block < layout.blocks.size() || skipped < layout.skipped.size()) {
    const bool isBlock = skipped == layout.skipped.size() ||
                         (block < layout.blocks.size() &&
                          layout.blocks[block].offset < layout.skipped[skipped].offset);
    if (isBlock) {
      const tally::HistoryBlock& b = layout.blocks[block++];
      FUZZ_CHECK(b.offset == at);
      FUZZ_CHECK(b.end() <= bytes.size());
      FUZZ_CHECK(tally::HistoryHeaderCallers(bytes.substr(b.offset, kRecordSize)) == b.callers);
      FUZZ_CHECK(tally::BlockRecords(bytes, b).size() == b.callers * kRecordSize);
      at = b.end();
    } else {
      const tally::SkippedBytes& s = layout.skipped[skipped++];
      FUZZ_CHECK(s.offset == at && s.size > 0);
      at += s.size;
      // Damage ends where a header starts, or at the end of the file.
      FUZZ_CHECK(at == bytes.size() ||
                 (at + kRecordSize <= bytes.size() &&
                  tally::HistoryHeaderCallers(bytes.substr(at, kRecordSize))));
    }
  }
  FUZZ_CHECK(at == layout.keptEnd);
  FUZZ_CHECK(layout.keptEnd <= bytes.size());
  const std::string_view torn = bytes.substr(layout.keptEnd);
  FUZZ_CHECK(layout.torn.has_value() == (torn.size() >= kRecordSize));
  if (layout.torn) {
    const auto callers = tally::HistoryHeaderCallers(torn.substr(0, kRecordSize));
    FUZZ_CHECK(callers && (1 + *callers) * kRecordSize > torn.size());
    FUZZ_CHECK(layout.torn->offset == layout.keptEnd && layout.torn->callers == *callers);
    FUZZ_CHECK(layout.torn->whole == torn.size() / kRecordSize - 1);
    FUZZ_CHECK(layout.torn->whole < layout.torn->callers);
  }
  // Every piece that is no whole day is named, and only those.
  const std::size_t pieces =
      layout.skipped.size() + (layout.keptEnd < bytes.size() ? std::size_t{1} : 0);
  FUZZ_CHECK(tally::HistoryDamage(bytes, layout).size() == pieces);
}

// The file as a run leaves it after keeping `block` (of `date`) in it.
std::string Kept(const std::string& bytes, const HistoryLayout& layout, const std::string& date,
                 const std::string& block) {
  // The last whole block is the day's: a run that died before it emptied the database kept it.
  if (!layout.blocks.empty()) {
    const tally::HistoryBlock& last = layout.blocks.back();
    if (bytes.compare(last.offset, last.end() - last.offset, block) == 0) return bytes;
  }
  // The file as it was up to its torn tail, but for the mark of each header with a damaged count,
  // then the torn block's whole records when it is of another day, then the day's block.
  std::string expected = bytes.substr(0, layout.keptEnd);
  for (const tally::SkippedBytes& skipped : layout.skipped) {
    if (tally::HistoryHeaderCallers(
            std::string_view(expected).substr(skipped.offset, kRecordSize))) {
      expected[skipped.offset] = ' ';
    }
  }
  if (layout.torn && layout.torn->whole > 0 &&
      tally::BlockDate(bytes, layout.torn->Kept()) != date) {
    std::string header = bytes.substr(layout.torn->offset, kRecordSize);
    header[51] = static_cast<char>(layout.torn->whole & 0xFF);
    header[52] = static_cast<char>(layout.torn->whole >> 8);
    expected += header + std::string(tally::BlockRecords(bytes, layout.torn->Kept()));
  }
  return expected + block;
}

// The layout's pieces from `start` on, as a reading from there would have them.
HistoryLayout From(const HistoryLayout& layout, std::uint64_t start) {
  HistoryLayout after = layout;
  after.start = start;
  std::erase_if(after.blocks, [&](const tally::HistoryBlock& b) { return b.offset < start; });
  std::erase_if(after.skipped, [&](const tally::SkippedBytes& s) { return s.offset < start; });
  return after;
}

bool SameTail(const HistoryLayout& a, const HistoryLayout& b) {
  if (a.keptEnd != b.keptEnd || a.torn.has_value() != b.torn.has_value()) return false;
  if (a.torn && (a.torn->offset != b.torn->offset || a.torn->callers != b.torn->callers ||
                 a.torn->whole != b.torn->whole)) {
    return false;
  }
  return SameLayout(a, b);
}

void CheckReaders(const std::string& bytes, const HistoryLayout& layout) {
  std::set<std::uint64_t> blocks;
  for (const tally::HistoryBlock& block : layout.blocks) blocks.insert(block.offset);
  const auto isPlace = [&](std::uint64_t at) { return at == 0 || blocks.contains(at); };
  tally::HistoryBytes reading(bytes);
  const std::uint64_t tail = tally::StartOfTail(reading);
  FUZZ_CHECK(isPlace(tail));
  FUZZ_CHECK(SameTail(From(layout, tail), tally::ScanHistory(reading, tail)));
  for (const std::uint64_t at : {bytes.size() / 2, bytes.size() - bytes.size() / 5}) {
    const std::uint64_t sync = tally::SyncPoint(reading, at);
    FUZZ_CHECK(sync <= at && isPlace(sync));
    FUZZ_CHECK(SameTail(From(layout, sync), tally::ScanHistory(reading, sync)));
  }
  // The days of the first and the last block, and the day after the last.
  std::set<int> days;
  if (!layout.blocks.empty()) {
    const auto dayOf = [&](const tally::HistoryBlock& block) {
      return tally::DayNumber(*tally::ParseDatabaseDate(tally::BlockDate(bytes, block)));
    };
    days.insert({dayOf(layout.blocks.front()), dayOf(layout.blocks.back()),
                 dayOf(layout.blocks.back()) + 1});
  }
  for (const int day : days) {
    const std::uint64_t start = tally::StartOfDays(reading, day);
    FUZZ_CHECK(isPlace(start));
    FUZZ_CHECK(SameTail(From(layout, start), tally::ScanHistory(reading, start)));
  }
}

// Whole days of twenty callers each, from the 1st of January 2008 on, for the bytes to stand among.
std::string WholeDays(int first, int count) {
  std::string days;
  for (int day = first; day < first + count; ++day) {
    days += tally::EncodeCallerRecord(
        {.name = "\x1A" + tally::platform::FormatDate(tally::DateOfDay(day)), .calls = 20});
    for (int caller = 0; caller < 20; ++caller) {
      days += tally::EncodeCallerRecord(
          {.name = "CALLER " + std::to_string(caller), .calls = 1, .minutes = 26});
    }
  }
  return days;
}

const std::string& Before() {
  static const std::string days = WholeDays(tally::DayNumber({2008, 1, 1}), 1900);
  return days;
}
const std::string& After() {
  static const std::string days = WholeDays(tally::DayNumber({2008, 1, 1}) + 1900, 1900);
  return days;
}

// Every promise of the readers and of a run's append, on the history `bytes`.
void CheckHistory(const std::string& bytes) {
  const HistoryLayout layout = tally::ScanHistory(bytes);
  CheckLayout(bytes, layout);
  CheckReaders(bytes, layout);
  // Cutting the torn tail off loses no day.
  const std::string kept = bytes.substr(0, layout.keptEnd);
  HistoryLayout cut = tally::ScanHistory(kept);
  cut.skipped = layout.skipped;
  FUZZ_CHECK(SameLayout(layout, cut));

  // A day change: TALLYDAY.DAT holds the 21st with two callers.
  const std::string date = "12-21-2026";
  std::string database = tally::EncodeCallerRecord({.name = "\x1A" + date});
  database += tally::EncodeCallerRecord({.name = "JOHN DOE", .timeOfCall = "0915", .calls = 2});
  database += tally::EncodeCallerRecord({.name = "Mary Roe", .from = "Tulsa, OK", .calls = 1});
  const std::string block = tally::HistoryBlockOf(database);
  const std::string expected = Kept(bytes, layout, date, block);
  for (const bool refused : {false, true}) {
    tally::fuzz::MemoryRun run;
    run.files.Put(run.Home("TALLYDAY.DAT"), database);
    // Refused, the history is a folder and the day goes to TALLYDAY.HSP, which holds the bytes.
    const std::string kept = run.Home(refused ? "TALLYDAY.HSP" : "TALLYDAY.HST");
    if (refused) run.files.PutFolder(run.Home("TALLYDAY.HST"));
    run.files.Put(kept, bytes);
    run.state.currentPath = run.Home("TALLYDAY.DAT");
    tally::KeepFinishedDay(run.state, database);
    FUZZ_CHECK(run.state.currentPath == run.Home("TALLYDAY.DAT"));
    FUZZ_CHECK(*run.files.Get(run.Home("TALLYDAY.DAT")) == database);
    const std::string after = *run.files.Get(kept);
    FUZZ_CHECK(after == expected);
    if (after == bytes) continue;

    HistoryLayout appended = tally::ScanHistory(after);
    CheckLayout(after, appended);
    FUZZ_CHECK(appended.keptEnd == after.size() && !appended.torn);
    FUZZ_CHECK(appended.blocks.back().offset == after.size() - block.size());
    FUZZ_CHECK(tally::BlockDate(after, appended.blocks.back()) == date);
    appended.blocks.pop_back();
    // The torn block's whole records are a block now.
    if (layout.torn && layout.torn->whole > 0 &&
        tally::BlockDate(bytes, layout.torn->Kept()) != date) {
      FUZZ_CHECK(!appended.blocks.empty() && appended.blocks.back().offset == layout.torn->offset &&
                 appended.blocks.back().callers == layout.torn->whole);
      appended.blocks.pop_back();
    }
    // The same days, and the same bytes skipped (two ranges can become one).
    const auto skippedBytes = [](const HistoryLayout& l) {
      std::size_t total = 0;
      for (const tally::SkippedBytes& skipped : l.skipped) total += skipped.size;
      return total;
    };
    FUZZ_CHECK(skippedBytes(appended) == skippedBytes(layout));
    appended.skipped = layout.skipped;
    FUZZ_CHECK(SameLayout(layout, appended));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckHistory(bytes);
  // A quarter of the inputs again between 2.5 MB of whole days on either side.
  if (size > 0 && (data[0] & 3) == 1) CheckHistory(Before() + bytes + After());
  return 0;
}
