// TALLYDAY.HST from any bytes. The reader's layout covers the bytes exactly, blocks, skipped
// damage and the torn tail in order; every block has a whole header and all its callers; the torn
// tail is less than a record or a torn block, a header whose callers run past the end, of which
// the whole records are read; and the file cut back to where the torn tail starts holds the same
// days. Then a run keeps a finished day in it: the day is appended once (not at all when the last
// whole block is its block), after the blocks, the torn block's whole records (when it is of
// another day) and the damage that were there, which a reader still finds as they were. The same
// bytes as TALLYDAY.HSP, with a history that refuses the day, end the same way.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const HistoryLayout layout = tally::ScanHistory(bytes);
  CheckLayout(bytes, layout);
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
  return 0;
}
