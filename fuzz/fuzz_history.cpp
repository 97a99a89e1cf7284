// TALLYDAY.HST from any bytes. The reader's layout covers the bytes exactly, blocks, skipped
// damage and the torn tail in order; every block has a whole header and all its callers; the torn
// tail is less than a record or a header whose callers run past the end; and the file cut back
// to where the torn tail starts holds the same days. Then a run keeps a finished day in it: the day
// is appended once (not at all when the last whole block holds its date), after the blocks and the
// damage that were there, which a reader still finds as they were.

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
  if (torn.size() >= kRecordSize) {
    const auto callers = tally::HistoryHeaderCallers(torn.substr(0, kRecordSize));
    FUZZ_CHECK(callers && (1 + *callers) * kRecordSize > torn.size());
  }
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
  tally::fuzz::MemoryRun run;
  const std::string date = "12-21-2026";
  std::string database = tally::EncodeCallerRecord({.name = "\x1A" + date});
  database += tally::EncodeCallerRecord({.name = "JOHN DOE", .timeOfCall = "0915", .calls = 2});
  database += tally::EncodeCallerRecord({.name = "Mary Roe", .from = "Tulsa, OK", .calls = 1});
  run.files.Put(run.Home("TALLYDAY.DAT"), database);
  run.files.Put(run.Home("TALLYDAY.HST"), bytes);
  run.state.currentPath = run.Home("TALLYDAY.DAT");
  tally::KeepFinishedDay(run.state, database);
  FUZZ_CHECK(run.state.currentPath == run.Home("TALLYDAY.DAT"));
  FUZZ_CHECK(*run.files.Get(run.Home("TALLYDAY.DAT")) == database);

  const std::string after = *run.files.Get(run.Home("TALLYDAY.HST"));
  const bool keptAlready =
      !layout.blocks.empty() && tally::BlockDate(bytes, layout.blocks.back()) == date;
  if (keptAlready) {
    FUZZ_CHECK(after == bytes);
    return 0;
  }
  // The file as it was up to its torn tail, but for the mark of each header with a damaged count,
  // then the day's block.
  std::string expected = kept;
  for (const tally::SkippedBytes& skipped : layout.skipped) {
    if (tally::HistoryHeaderCallers(std::string_view(kept).substr(skipped.offset, kRecordSize))) {
      expected[skipped.offset] = ' ';
    }
  }
  FUZZ_CHECK(after == expected + tally::HistoryBlockOf(database));
  HistoryLayout appended = tally::ScanHistory(after);
  CheckLayout(after, appended);
  FUZZ_CHECK(appended.keptEnd == after.size());
  FUZZ_CHECK(appended.blocks.size() == layout.blocks.size() + 1);
  FUZZ_CHECK(appended.blocks.back().offset == kept.size());
  FUZZ_CHECK(tally::BlockDate(after, appended.blocks.back()) == date);
  appended.blocks.pop_back();
  // The same days, and the same bytes skipped (two ranges can become one).
  const auto skippedBytes = [](const HistoryLayout& l) {
    std::size_t total = 0;
    for (const tally::SkippedBytes& skipped : l.skipped) total += skipped.size;
    return total;
  };
  FUZZ_CHECK(skippedBytes(appended) == skippedBytes(layout));
  appended.skipped = layout.skipped;
  FUZZ_CHECK(SameLayout(layout, appended));
  return 0;
}
