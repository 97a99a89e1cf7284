#pragma once
// TALLYDAY.HST, the board's finished days. Kept only when the sysop has made the file in the home
// folder: the program never creates it. Each time a run empties TALLYDAY.DAT for a new day, the
// finished day is appended first, under the database's lock, and flushed before the database is
// emptied. Reading never fails on what the file holds: whole blocks are days, a torn last block
// is left out, and anything else is skipped and its place reported.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_state.h"
#include "daily/caller_record.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace tally {

// The file is a sequence of blocks, one per day, oldest first, with nothing between them. A block
// is whole 65-byte records laid out as TALLYDAY.DAT's (caller_record.h), little-endian:
//
// Record  Offset  Width  Field           Meaning
//      0       0      1  name            0x1A
//              1     10                  the day's date, mm-dd-yyyy
//             11     10                  blanks
//             21     21  from            blanks
//             42      5  timeOfCall      blanks
//             47      4  baud            0
//             51      2  calls           n: the caller records that follow, 1 to 32767
//             53     12  the other six   0
//   1 to n     -     65  caller records  the day's callers as TALLYDAY.DAT held them, in its order
//
// Record 0 is TALLYDAY.DAT's date header but for its calls field, so a reader never guesses where
// a day starts: a caller whose name begins with byte 26 is inside a block, never at its start. A
// day without callers has no block. Every block is a whole number of records, so in a file that
// only ever grew by appends each block starts at a multiple of 65 bytes.
inline constexpr std::size_t kHistoryCountOffset = kCountsOffset;  // the header's calls field
inline constexpr int kMostCallersOfABlock = 32767;
static_assert(kHistoryCountOffset == 51 && kNameOffset + 1 == kHeaderDateOffset &&
              kHeaderDateOffset + kHeaderDateWidth + 10 == kNameWidth);

// Where one whole day lies in the file's bytes.
struct HistoryBlock {
  std::size_t offset = 0;   // of its header
  std::size_t callers = 0;  // caller records after the header

  std::size_t end() const { return offset + (1 + callers) * kRecordSize; }
};

// Bytes that no block covers and that are not a torn last block: damage, skipped by the readers.
struct SkippedBytes {
  std::size_t offset = 0;
  std::size_t size = 0;
};

// What the file's bytes hold. Blocks, skipped ranges and the torn tail cover the bytes exactly, in
// that order of their offsets.
struct HistoryLayout {
  std::vector<HistoryBlock> blocks;
  std::vector<SkippedBytes> skipped;
  // Where the torn last block starts, or the size of the file when there is none. A torn block is
  // what a crash or a full disk leaves of an append: a header whose records run past the end with
  // no header after it, or less than a record after the last whole block.
  std::size_t keptEnd = 0;
};

// The blocks of a history file's bytes. A record that is no header, or a header whose block runs
// past the end while another header follows, is damage: the reader skips to the next header,
// looking byte by byte (so that a cut in the middle of a record loses no later day).
HistoryLayout ScanHistory(std::string_view bytes);

// The count of a block's header, when `record` (65 bytes) is one: 0x1A, a date of the calendar,
// blanks and zeros where the header has them, and 1 to 32767 callers.
std::optional<std::size_t> HistoryHeaderCallers(std::string_view record);

// The date of the block in `bytes` (mm-dd-yyyy) and its caller records (65 bytes each).
std::string_view BlockDate(std::string_view bytes, const HistoryBlock& block);
std::string_view BlockRecords(std::string_view bytes, const HistoryBlock& block);

// The block that keeps the day of TALLYDAY.DAT's `database` bytes: its header with the number of
// whole caller records, then those records. Empty when the database holds no caller record, or
// when its header carries no date of the calendar (no reader could tell which day it was). Of more
// than 32767 callers (only a damaged database holds so many) the first 32767 are kept.
std::string HistoryBlockOf(std::string_view database);

// Before UpdateDailyDatabase empties the locked database for a new day, with its bytes as the run
// read them (`database`): appends its day to TALLYDAY.HST in the home folder when that file
// exists, and flushes it. The file is first cut back to the end of its last whole block; a day
// whose date the last whole block already holds (a run that died before it emptied the database) is
// not appended again. Failures throw, naming TALLYDAY.HST, and leave the database as it was;
// currentPath is the database's again on return.
void KeepFinishedDay(RunState& state, std::string_view database);

}  // namespace tally
