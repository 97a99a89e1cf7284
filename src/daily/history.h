#pragma once
// TALLYDAY.HST, the board's finished days. Kept only when the sysop has made the file in the home
// folder: the program never creates it. Each time a run empties TALLYDAY.DAT for a new day, the
// finished day is appended first, under the database's lock, and flushed before the database is
// emptied. Whatever keeps the history from taking it (a file the board's user may not write, a
// full disk, a folder in its place), the day waits in TALLYDAY.HSP and the run goes on: only the
// new call is the run's. Reading never fails on what the file holds: whole blocks are days, a
// torn last block gives its whole records, and anything else is skipped and its place reported.

#include <cstddef>
#include <cstdint>
#include <functional>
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

// The finished days that wait for the history, in TALLYDAY.HSP beside it, in the same format. A
// day change whose day the history cannot take keeps it there, so the file grows by one block a
// day while the history takes none. The next day change whose history takes its day adds the
// waiting ones first, in one append, and then empties this file. Only TALLYDAY.HST makes a
// history: without it nothing is kept here either.
inline constexpr std::string_view kHistoryName = "TALLYDAY.HST";
inline constexpr std::string_view kWaitingName = "TALLYDAY.HSP";

// The most bytes one block can hold: its header and 32767 callers. A header further back than this
// from a place cannot count past it: a reader that looks at this many bytes before a place knows
// every header that could reach it, and an append, which only adds bytes at the end, can change
// the meaning of no header further back than this from the end.
inline constexpr std::uint64_t kLongestBlock = (1 + kMostCallersOfABlock) * kRecordSize;

// A history file's bytes as its readers take them: in memory, or read from the file a piece at a
// time as they ask, so that no reader holds a long history whole. A file of up to 256 KiB is read
// in one piece when this is made; a longer one as far as it reached then.
class HistoryBytes {
 public:
  explicit HistoryBytes(std::string_view bytes) : memory_(bytes), size_(bytes.size()) {}
  explicit HistoryBytes(platform::File& file);
  HistoryBytes(const HistoryBytes&) = delete;
  HistoryBytes& operator=(const HistoryBytes&) = delete;

  std::uint64_t size() const { return size_; }
  // Up to `count` bytes from `offset`: fewer only at the end, or where another program cut the
  // file short meanwhile. Valid until the next call of any of these.
  std::string_view At(std::uint64_t offset, std::size_t count);
  // The callers that the header at `offset` counts, when one starts there.
  std::optional<std::size_t> HeaderCallers(std::uint64_t offset);
  // The day number of the header at `offset`'s date; a header must start there.
  int HeaderDay(std::uint64_t offset);
  // The first offset from `from` on, and before `before`, where a header starts, looked for byte
  // by byte (so that a cut in the middle of a record loses no later day).
  std::optional<std::uint64_t> NextHeader(std::uint64_t from, std::uint64_t before);
  // Calls `found(offset, callers)` for each header that starts from `from` on and before
  // `before`, in order, for as long as it returns true. `found` reads nothing through this.
  void ForEachHeader(std::uint64_t from, std::uint64_t before,
                     const std::function<bool(std::uint64_t, std::size_t)>& found);

 private:
  platform::File* file_ = nullptr;  // null: the bytes are all in memory_
  std::string whole_;               // a short file's bytes, which memory_ views
  std::string_view memory_;
  std::uint64_t size_ = 0;
  std::string buffer_;  // the last bytes read from file_, from bufferAt_ on
  std::uint64_t bufferAt_ = 0;
  std::size_t readAhead_ = 0;  // how much more than asked for the next read takes
};

// One piece of what a reading of the file from its start finds, in the order of the file: a whole
// block (a day), bytes skipped as damage, a torn block (a header whose callers run past the end
// of the file with no header after it: what a crash or a full disk leaves of an append, or a file
// cut short by hand), or less than a record at the end (an append cut short inside its header, the
// line end a sysop made the file with). Each piece starts where the one before it ends.
struct HistoryPiece {
  enum class Kind { Block, Skipped, Torn, ShortTail };
  Kind kind = Kind::Block;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;   // to the next piece, or to the end of the file
  std::size_t callers = 0;  // Block: its caller records; Torn: as its header counts them
  std::size_t whole = 0;    // Torn: the caller records of it that are whole, fewer than `callers`
};

// The piece that starts at `at`, which must be where a piece starts: 0, or the end of a piece. A
// record that is no header, or a header whose block runs past the end while another header follows,
// is damage, which runs to the next header. The reading looks at nothing before `at`, so that a
// reading from any piece's start finds the same pieces after it as one from the start of the file.
HistoryPiece PieceAt(HistoryBytes& bytes, std::uint64_t at);

// A place where every reading of the file from its start passes, at or before `at`, and as near to
// it as a look at the bytes before it shows: 0, or a header whose block fits in the file and that
// no header in the kLongestBlock bytes before it counts past. A reading from the start meets it,
// for no block before it can reach over it, and damage runs only to the next header. Looks at
// about kLongestBlock bytes before `at` (more where long damage or headers that count past others
// hide such a place), and gives 0 when it finds none.
std::uint64_t SyncPoint(HistoryBytes& bytes, std::uint64_t at);

// Where a reading must start to meet every block dated `firstDay` (a day number) or later: a place
// of SyncPoint, found by bisection over the headers' dates, which the runs append in the order of
// the calendar. Before the first block on or after that day, when the dates run in order.
std::uint64_t StartOfDays(HistoryBytes& bytes, int firstDay);

// Where a reading must start to meet the file's last whole block, its torn tail and every header
// whose count runs past the end: a place of SyncPoint kLongestBlock bytes or more before the end.
std::uint64_t StartOfTail(HistoryBytes& bytes);

// Where one whole day lies in the file's bytes.
struct HistoryBlock {
  std::uint64_t offset = 0;  // of its header
  std::size_t callers = 0;   // caller records after the header

  std::uint64_t end() const { return offset + (1 + callers) * kRecordSize; }
};

// Bytes that no block covers and that are not a torn last block: damage, skipped by the readers.
struct SkippedBytes {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// The torn block of a reading's last piece. The records of it that are whole are a day all the
// same, of fewer callers than its header counts.
struct TornBlock {
  std::uint64_t offset = 0;  // of its header
  std::size_t callers = 0;   // as its header counts them
  std::size_t whole = 0;     // the caller records of it that are whole: fewer than `callers`

  HistoryBlock Kept() const { return {offset, whole}; }
};

// What the file's bytes hold from `start` on. Blocks, skipped ranges and the torn tail cover those
// bytes exactly, in that order of their offsets.
struct HistoryLayout {
  std::uint64_t start = 0;  // 0, or a place of SyncPoint
  std::vector<HistoryBlock> blocks;
  std::vector<SkippedBytes> skipped;
  std::optional<TornBlock> torn;
  // Where the torn tail starts, or the size of the file when there is none. The torn tail is the
  // torn block, or less than a record after the last whole block.
  std::uint64_t keptEnd = 0;
};

// The pieces from `start` (0, or a place of SyncPoint) to the end, as a layout.
HistoryLayout ScanHistory(HistoryBytes& bytes, std::uint64_t start);
// The whole of a file's bytes.
HistoryLayout ScanHistory(std::string_view bytes);

// The days a reader takes from the layout, oldest first: the whole blocks, then the whole records
// of the torn block, when it has any.
std::vector<HistoryBlock> ReadableBlocks(const HistoryLayout& layout);

// A piece that is not a whole day, in words: the skipped range, the torn block (its day and the
// bytes cut from it) or the tail of less than a record. For a report's standard error and a run's
// ERROR.LOG.
std::string DamageInWords(HistoryBytes& bytes, const HistoryPiece& piece);
// Each piece of the layout that is not a whole day, in words, in the order of the file. Nothing
// for a file of whole blocks.
std::vector<std::string> HistoryDamage(HistoryBytes& bytes, const HistoryLayout& layout);
std::vector<std::string> HistoryDamage(std::string_view bytes, const HistoryLayout& layout);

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

// Before the merge empties the locked database for a new day, with its bytes as the run
// read them (`database`): when TALLYDAY.HST exists, appends to it the days waiting in TALLYDAY.HSP
// and then the finished one, in one write, flushes it and empties TALLYDAY.HSP (and flushes that).
// A day the history holds already is not appended again: the finished day is its last whole
// block when a run died before it emptied the database, and a waiting day may be any of its whole
// blocks when a run could not empty TALLYDAY.HSP (which is said, and stops nothing).
// Of the history only the tail from StartOfTail is read, whatever its length: it holds the last
// whole block, the torn tail and every header whose count runs past the end. A waiting day is
// looked for there, and further back from where its date would be (StartOfDays).
// Before the append the file is repaired, and the repair is flushed before the new days are
// written, so that no power cut can keep the days without it: the mark of each header whose
// count runs into a later day is blanked, and the torn tail is cut back. A torn block whose day is
// about to be written whole is cut back to its header; any other keeps its whole records, its
// header counting them.
// When the history cannot take the days, for whatever reason, the finished day is appended to
// TALLYDAY.HSP (created when missing, its folder flushed when it was empty) and flushed, after a
// status line and an ERROR.LOG record naming TALLYDAY.HST and the code. Only when TALLYDAY.HSP
// cannot take it either does this throw, naming TALLYDAY.HSP, and the database stays as it was.
// Damage met in either file (in the history, in its tail) gets a status line and a record
// (kBadRecordLength); a TALLYDAY.HSP that cannot be read gets one with its code, and its days
// wait on.
// At most five status lines in all. currentPath is the database's again on return.
void KeepFinishedDay(RunState& state, std::string_view database);

}  // namespace tally
