#pragma once
// TALLYDAY.POS, how far the runs have counted each log of the board: one small text file in the
// home folder for all nodes, read and written under the lock on TALLYDAY.DAT. A run writes it
// before it changes TALLYDAY.DAT, with the fingerprints of the database before and after its
// merge, so that the next run (of any node) can tell whether that merge reached the disk and
// where the log it counted stands, and with the merge's write, so that a write a cut tore is
// redone. A file that is missing or damaged is no position for any log; one that belongs to a
// database something else has changed is none for the log the writer moved, and said so.
// Failures to open, read or write it throw, naming it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_state.h"

namespace tally {

// The file, CP437 text with CR LF after every line:
//
//   TallyDay positions 1
//   database <after> from <before>
//   redo <size> <offset> <bytes> <size before> <bytes before>    the merge's write; optional
//   log <end> <check> <log>            one for each log
//   last <day> <time> <name>...        the last call counted from the log before it; optional
//   was <end> <check>                  or "was none"; only after the first log, when it moved
//   last <day> <time> <name>...        the last call counted where it was; optional
//
// <after> and <before>: 16 lower-case hexadecimal digits, the fingerprint of TALLYDAY.DAT's bytes
// once the merge of the run that wrote the file is on disk, and as that run found them.
// Each "log" line is one log: <end> the decimal byte position after its last call counted (a
// length of the log), <check> the bytes of the log before that position (kPositionCheckBytes of
// them, or all when the position is nearer the start) in pairs of lower-case hexadecimal digits,
// <log> its path as the command line names it, upper-cased, to the end of the line (any bytes but
// CR and LF). A "was" line after the first log says that the writing run moved that log, and where
// it stood before (none: it had no position). Logs follow in the order they were counted, newest
// first; there are at most kMostLogPositions of them and no path twice. A "was" position may be 0:
// the log's start, before its first call.
// A "redo" line is the writer's merge as it changes TALLYDAY.DAT: the file's <size> after it and
// the <bytes> written from <offset>, and the size and the bytes there before it (pairs of
// hexadecimal digits; the bytes before stop where the file did). A database a cut left torn
// between the two (each byte of the write old or new, or a zero past the old end, at either size)
// is made whole again; one changed otherwise, by hand, is not taken for it.
// A "last" line follows the position it belongs to: <day> the date of the last call counted from
// the log (mm-dd-yyyy), <time> its time of call as TALLYDAY.DAT stores it (5 characters) and each
// <name> the name key (21 characters) of a call of that minute counted, in pairs of hexadecimal
// digits as <check> is. A log that no longer holds its position, cleared or replaced, is counted
// from the first call after that one.
//
// On disk the file holds that text in one of two slots, each half of the file, so that it is
// rewritten in place and a cut that tears the write loses nothing. A slot is
//
//   TallyDay positions 2 <sequence> <length> <checksum>
//
// and CR LF, then <length> bytes of the text, then whatever the slot held before (zeros at
// first). <sequence> counts the writes, <checksum> is FNV-1a of the sequence's digits, a blank and
// the text, in 16 hexadecimal digits. The newest whole slot is the file's text; a slot that is not
// whole (a write a cut tore, zeros) is no slot. The file is made once beside the old one, each slot
// the least power of two from 1 KiB that holds the text, and flushed with its folder; each run
// after that rewrites its older slot in place and flushes the file's data alone. A file of the
// text alone (version 1 of the program) is read as that text and made anew at the next write.
inline constexpr std::string_view kPositionsName = "TALLYDAY.POS";
inline constexpr std::size_t kPositionCheckBytes = 256;
inline constexpr std::size_t kMostLogPositions = 256;
// Anything longer is no file this program wrote.
inline constexpr std::size_t kMostPositionsBytes = std::size_t{1} << 20;

// The last call counted from a log: when it was and who called in that minute, so that two calls
// that share a minute are told apart.
struct LastCounted {
  std::string day{};                 // mm-dd-yyyy
  std::string time{};                // as TALLYDAY.DAT stores it: 5 characters
  std::vector<std::string> names{};  // name keys of the calls of that minute counted, 1 or more

  bool operator==(const LastCounted&) const = default;
};

// How far one log has been counted.
struct LogPosition {
  std::string log{};     // the path, upper-cased
  std::int64_t end = 0;  // the byte after the last call counted; at least 1 but in a "was" line
  std::string check{};   // the log's bytes before `end`: kPositionCheckBytes, or all of them
  std::optional<LastCounted> last{};  // nothing when no call of the log has been counted

  bool operator==(const LogPosition&) const = default;
};

// Whether a call of `day` (mm-dd-yyyy) at `time` (as stored) by `nameKey` ended after the last
// call counted, so that it is not counted yet. A day that is no date of the calendar is after none.
bool IsAfter(const LastCounted& last, std::string_view day, std::string_view time,
             std::string_view nameKey);
// `last` once the call of `day` at `time` by `nameKey` is counted too, the calls in log order.
LastCounted CountedAfter(const std::optional<LastCounted>& last, std::string_view day,
                         std::string_view time, std::string_view nameKey);

// The bytes a merge writes to TALLYDAY.DAT and the file's size after it, with what they replace.
struct RedoImage {
  std::int64_t size = 0;
  std::int64_t offset = 0;
  std::string bytes{};
  std::int64_t sizeBefore = 0;
  std::string before{};  // the file's bytes from `offset`, as many as `bytes` or to its old end

  bool operator==(const RedoImage&) const = default;
};

// The most bytes an image holds: a bigger merge (a long gap on a big day) records none, and a cut
// in its write is told as ever.
inline constexpr std::size_t kMostRedoBytes = std::size_t{128} * 1024;

struct PositionFile {
  std::uint64_t databaseAfter = 0;
  std::uint64_t databaseBefore = 0;
  std::optional<RedoImage> redo{};
  std::vector<LogPosition> logs{};
  bool moved = false;                // the writer moved the first log (there is one, then)
  std::optional<LogPosition> was{};  // where it stood before; nothing when it had no position

  bool operator==(const PositionFile&) const = default;
};

// The file's contents, when they are exactly as FormatPositions writes them, alone or in the
// newest whole slot of the two; nothing otherwise. Needs no run: `tallyday --check` tells a
// well-formed file from a damaged one with it.
std::optional<PositionFile> ParsePositions(std::string_view bytes);
bool IsWellFormedPositions(std::string_view bytes);
std::string FormatPositions(const PositionFile& file);

// TALLYDAY.DAT's bytes in 64 bits (FNV-1a), as the file states them.
std::uint64_t DatabaseFingerprint(std::string_view database);

// Where each log stands, given the database's bytes as they are now: as the file lists them when
// the writer's merge is on disk (the database is as it left it), with the log it moved back where
// it was when it is not (the database as the writer found it, or emptied for a new day and nothing
// written after). Nothing for a database that is neither: something other than a run changed it,
// and no position can be trusted.
std::optional<std::vector<LogPosition>> SettledPositions(const PositionFile& file,
                                                         std::string_view database);

// The database once the writer's merge is redone on `database`, when the file holds its image and
// the result is the one the merge left: a cut tore its write. Nothing otherwise.
std::optional<std::string> RedoneDatabase(const PositionFile& file, std::string_view database);

// Where the next write of the file goes: the older slot of a file of two, or a file made anew.
struct PositionSlots {
  std::size_t capacity = 0;    // 0: no file of slots, or none that holds the next text
  std::size_t older = 0;       // the slot to write
  std::uint64_t sequence = 0;  // the newest slot's

  bool operator==(const PositionSlots&) const = default;
};

// The slots of the file's bytes, for its next write.
PositionSlots SlotsOf(std::string_view bytes);

// What a run found in TALLYDAY.POS.
struct PositionsRead {
  enum class Found { Nothing, Positions, Damaged, OtherDatabase };
  Found found = Found::Nothing;
  // Where each log stands. For OtherDatabase, every log but the one the writer moved, whose count
  // depends on a merge the database does not show.
  std::vector<LogPosition> logs;
  PositionSlots slots{};
};

// Reads the file under the lock the run holds on TALLYDAY.DAT, whose bytes as they are now are
// state.databaseBytes. A database a cut left torn in the writer's merge is redone first, written
// and flushed in place through state.database, and state.databaseBytes is its bytes then.
// currentPath is the database's again on return.
PositionsRead ReadPositions(RunState& state);

// What a merge records: every log's position once it is written, the run's own log first when it
// moved, and where that log stood before the run (nothing: it had no position).
struct PositionUpdate {
  std::vector<LogPosition> logs{};
  bool moved = false;
  std::optional<LogPosition> was{};
  // The log's position lies past the call that has just ended: a run that read the log later
  // has counted it, and this run merges nothing of it.
  bool lastCounted = false;
  PositionSlots slots{};  // as the run found the file
};

// Writes the file's older slot in place and flushes its data, or, where there is no file of slots
// or the text does not fit one, makes the file anew beside the old one and makes it durable, its
// name too. Either way it is on disk when this returns: the run changes TALLYDAY.DAT only after
// that. currentPath is the database's again on return.
void WritePositions(RunState& state, const PositionFile& file, const PositionSlots& slots = {});

}  // namespace tally
