#include "daily/history.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <set>

#include "common/calendar.h"
#include "common/error_log.h"
#include "common/status_screen.h"
#include "platform/failure.h"
#include "platform/paths.h"

namespace tally {

namespace {

constexpr char kHeaderMark = '\x1A';

// How the readers take a file's bytes: a file this short in one piece; otherwise at least this
// much at a time, and a search for the next header a small piece first, each growing to twice as
// much as they go on, up to the last figure.
constexpr std::size_t kReadWholeUpTo = std::size_t{256} * 1024;
constexpr std::size_t kReadAhead = 4096;
constexpr std::size_t kFirstLook = 4096;
constexpr std::size_t kLookAtMost = std::size_t{256} * 1024;
// How much more than kLongestBlock SyncPoint looks at first: room for the block of the place it
// gives, and of a busy board's day many times over.
constexpr std::uint64_t kSyncMargin = std::uint64_t{256} * 1024;
// The bisection stops when it has narrowed the place to this many bytes: a reading hops over them
// a block at a time.
constexpr std::uint64_t kBisectionSpan = std::uint64_t{64} * 1024;

bool AllAre(std::string_view bytes, char c) {
  return std::all_of(bytes.begin(), bytes.end(), [c](char b) { return b == c; });
}

// A file of blocks as this run found it: TALLYDAY.HST or TALLYDAY.HSP.
struct BlockFile {
  std::string_view name;
  std::string path;
  std::unique_ptr<platform::File> file{};  // null while it is not open, or when it is not there
  std::unique_ptr<HistoryBytes> bytes{};
  HistoryLayout layout{};
};

// What of a file the run reads: the history's tail, for the append; the waiting days all, for
// they are all moved.
enum class Reading { Tail, Whole };

// Opens and reads the file; false when `mode` is ExistingRecords and it is not there.
bool OpenBlocks(RunState& state, BlockFile& blocks, platform::OpenMode mode, Reading reading) {
  blocks.file = state.Open(blocks.path, mode);
  if (!blocks.file) return false;
  blocks.bytes = std::make_unique<HistoryBytes>(*blocks.file);
  HistoryBytes& bytes = *blocks.bytes;
  blocks.layout = ScanHistory(bytes, reading == Reading::Tail ? StartOfTail(bytes) : 0);
  return true;
}

std::string HeaderOf(std::string_view date, std::size_t callers) {
  CallerRecord header;
  header.name = std::string(1, kHeaderMark) + std::string(date);
  header.calls = static_cast<std::int16_t>(callers);
  return EncodeCallerRecord(header);
}

std::string_view DateOfBlock(std::string_view block) {
  return block.substr(kHeaderDateOffset, kHeaderDateWidth);
}

std::string DateAt(HistoryBytes& bytes, std::uint64_t header) {
  return std::string(bytes.At(header + kHeaderDateOffset, kHeaderDateWidth));
}

// Whether the file's last whole block is the block `day`.
bool EndsWithBlock(BlockFile& blocks, std::string_view day) {
  if (blocks.layout.blocks.empty()) return false;
  const HistoryBlock& last = blocks.layout.blocks.back();
  return last.end() - last.offset == day.size() && blocks.bytes->At(last.offset, day.size()) == day;
}

// The days the file holds, each as a block's bytes, oldest first. A torn block's whole records
// are a day of their own, under a header that counts them, unless it is the day of `finished`,
// which holds them all.
std::vector<std::string> DaysOf(BlockFile& blocks, std::string_view finished) {
  std::vector<std::string> days;
  if (!blocks.bytes) return days;
  HistoryBytes& bytes = *blocks.bytes;
  for (const HistoryBlock& block : ReadableBlocks(blocks.layout)) {
    const std::string date = DateAt(bytes, block.offset);
    if (blocks.layout.torn && block.offset == blocks.layout.torn->offset &&
        date == DateOfBlock(finished)) {
      continue;
    }
    days.push_back(HeaderOf(date, block.callers) +
                   std::string(bytes.At(block.offset + kRecordSize, block.callers * kRecordSize)));
  }
  return days;
}

// Those of `days` (blocks of TALLYDAY.HSP) that the history holds whole already: a run moved them
// and could not empty TALLYDAY.HSP. Looked for in the tail the run has read, by their size and
// then their bytes; and further back only when their dates may lie there, from where the first of
// them would be.
std::set<std::string_view> HeldAlready(BlockFile& history, const std::vector<std::string>& days) {
  std::set<std::string_view> held;
  HistoryBytes& bytes = *history.bytes;
  const auto look = [&](std::uint64_t at, std::uint64_t size) {
    for (const std::string& day : days) {
      if (day.size() == size && bytes.At(at, day.size()) == day) held.insert(day);
    }
  };
  const HistoryLayout& tail = history.layout;
  for (const HistoryBlock& block : tail.blocks) look(block.offset, block.end() - block.offset);
  std::optional<int> first;
  for (const std::string& day : days) {
    if (held.contains(day)) continue;
    const int number = DayNumber(*ParseDatabaseDate(DateOfBlock(day)));
    first = std::min(first.value_or(number), number);
  }
  // The days run in the order of their dates: before a tail whose first day is older, none is.
  if (!first || tail.start == 0 ||
      (!tail.blocks.empty() && bytes.HeaderDay(tail.blocks.front().offset) < *first)) {
    return held;
  }
  for (std::uint64_t at = StartOfDays(bytes, *first); at < tail.start;) {
    const HistoryPiece piece = PieceAt(bytes, at);
    if (piece.kind == HistoryPiece::Kind::Block) look(at, piece.size);
    at += piece.size;
  }
  return held;
}

// Damage met in the file: one status line and one record, however many pieces there are.
void SayDamage(RunState& state, BlockFile& blocks) {
  if (!blocks.bytes) return;
  const std::vector<std::string> damage = HistoryDamage(*blocks.bytes, blocks.layout);
  if (damage.empty()) return;
  std::string message = blocks.path + ": " + damage.front();
  if (damage.size() > 1) {
    message += ", and " + std::to_string(damage.size() - 1) + " more pieces of damage";
  }
  ReportFault(state, " " + std::string(blocks.name) + " is damaged: see ERROR.LOG...",
              platform::kBadRecordLength, message);
}

// Readies the file for new blocks of the days dated `written` and tells where they go. Once its
// repair is on disk, no cut can keep the new blocks without it: a header whose count runs into a
// later day would swallow them, and a torn tail left past a shorter new block would follow it.
std::uint64_t Repair(BlockFile& blocks, const std::set<std::string_view>& written) {
  platform::File& file = *blocks.file;
  HistoryBytes& bytes = *blocks.bytes;
  const HistoryLayout& layout = blocks.layout;
  // Read before anything is written.
  const std::optional<std::string> tornDate =
      layout.torn ? std::optional(DateAt(bytes, layout.torn->offset)) : std::nullopt;
  std::vector<std::uint64_t> counted;
  for (const SkippedBytes& skipped : layout.skipped) {
    if (bytes.HeaderCallers(skipped.offset)) counted.push_back(skipped.offset);
  }
  bool repaired = false;
  // A header whose callers ran past the end while later days follow has a damaged count, which
  // the readers skip; the new days would make the file long enough for it, and its count would
  // swallow the days after it. Its mark goes, so that no reader takes it for a header again. Only
  // a header less than kLongestBlock bytes before the end can count past it: the reading of the
  // tail starts before all of them.
  for (const std::uint64_t header : counted) {
    file.WriteAt(static_cast<std::int64_t>(header), " ");
    repaired = true;
  }
  std::uint64_t end = layout.keptEnd;
  // A torn block of a day that is written again whole goes; any other keeps its whole records.
  if (const auto& torn = layout.torn; torn && torn->whole > 0 && !written.contains(*tornDate)) {
    file.WriteAt(static_cast<std::int64_t>(torn->offset), HeaderOf(*tornDate, torn->whole));
    end = torn->Kept().end();
    repaired = true;
  }
  if (end < bytes.size()) {
    file.Truncate(static_cast<std::int64_t>(end));
    repaired = true;
  }
  if (repaired) file.Flush();
  return end;
}

// Repairs the file, writes `days` after what it keeps in one piece and flushes it.
// Whether the file ends in `bytes` as a cut may have left their append: each byte there or a
// zero, its sectors reaching the disk in any order.
bool EndsInATornAppendOf(BlockFile& blocks, std::string_view bytes) {
  const std::uint64_t size = blocks.bytes->size();
  if (size < bytes.size()) return false;
  const std::string_view tail = blocks.bytes->At(size - bytes.size(), bytes.size());
  if (tail.size() != bytes.size() || tail == bytes) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (tail[i] != bytes[i] && tail[i] != '\0') return false;
  }
  return true;
}

void AppendDays(BlockFile& blocks, const std::vector<std::string>& days) {
  std::set<std::string_view> written;
  std::string joined;
  for (const std::string& day : days) {
    written.insert(DateOfBlock(day));
    joined += day;
  }
  // A run that a power cut stopped in this very append, the database not emptied yet: the days are
  // written again where they are, rather than after what the cut left of them.
  if (EndsInATornAppendOf(blocks, joined)) {
    blocks.file->WriteAt(static_cast<std::int64_t>(blocks.bytes->size() - joined.size()), joined);
    blocks.file->Flush();
    return;
  }
  const std::uint64_t end = Repair(blocks, written);
  blocks.file->WriteAt(static_cast<std::int64_t>(end), joined);
  blocks.file->Flush();
}

std::string AddingLine(const std::vector<std::string>& days) {
  const std::string last(DateOfBlock(days.back()));
  if (days.size() == 1) return " Adding " + last + " to the History File...";
  return " Adding " + std::to_string(days.size()) + " Days, " +
         std::string(DateOfBlock(days.front())) + " to " + last + ", to the History File...";
}

// The history could not take the finished day (`code`): it waits in TALLYDAY.HSP instead.
void KeepWaiting(RunState& state, BlockFile& waiting, const std::string& finished, int code,
                 const std::string& historyPath) {
  ReportFault(state,
              " History File Error " + std::to_string(code) + ": " +
                  std::string(DateOfBlock(finished)) + " waits in " + std::string(kWaitingName) +
                  "...",
              code, platform::ErrorMessage(code, historyPath));
  if (!waiting.file) {
    OpenBlocks(state, waiting, platform::OpenMode::Records, Reading::Whole);
    SayDamage(state, waiting);
  }
  // A run that died before it emptied the database kept the day here already.
  state.currentPath = waiting.path;
  if (EndsWithBlock(waiting, finished)) return;
  const bool empty = waiting.bytes->size() == 0;
  AppendDays(waiting, {finished});
  // A file nothing was kept in may be new, made by this run or by one that died before it got
  // this far: its name is on disk only once its folder is flushed.
  if (empty) state.platform.files.FlushFolder(state.homeDir);
}

// The waiting days are in the history now, on disk: TALLYDAY.HSP is emptied, and that on disk
// before the database is. A file that cannot be emptied (another user's, opened to read alone)
// stops nothing: its days are found in the history and not appended again.
void EmptyWaiting(RunState& state, BlockFile& waiting) {
  state.currentPath = waiting.path;
  try {
    waiting.file->Truncate(0);
    waiting.file->Flush();
  } catch (const platform::Failure& fault) {
    ReportFault(state,
                " " + std::string(kWaitingName) + " Error " + std::to_string(fault.code()) +
                    ": its Days are in the History File...",
                fault.code(), platform::ErrorMessage(fault.code(), waiting.path));
  }
}

// The days that wait in TALLYDAY.HSP, when it is there and can be read; it is said when it
// cannot, and its days wait on.
std::vector<std::string> WaitingDays(RunState& state, BlockFile& waiting,
                                     std::string_view finished) {
  try {
    if (!OpenBlocks(state, waiting, platform::OpenMode::ExistingRecords, Reading::Whole)) return {};
    SayDamage(state, waiting);
    return DaysOf(waiting, finished);
  } catch (const platform::Failure& fault) {
    // Its days wait on, and the finished day goes to the history all the same.
    ReportFault(state,
                " " + std::string(kWaitingName) + " Error " + std::to_string(fault.code()) +
                    ": its Days wait...",
                fault.code(), platform::ErrorMessage(fault.code(), waiting.path));
    waiting.file.reset();
    waiting.bytes.reset();
    return {};
  }
}

// Appends the `finished` day to the history, after the days that wait in TALLYDAY.HSP, and leaves
// out the days the history holds already; false when there is no history to keep it in. Each step
// fails with what keeps the history from taking the day; a fault of TALLYDAY.HSP's own is said
// where it is met, and its days wait on.
bool AddToHistory(RunState& state, BlockFile& history, BlockFile& waiting,
                  const std::string& finished) {
  if (!OpenBlocks(state, history, platform::OpenMode::ExistingRecords, Reading::Tail)) return false;
  SayDamage(state, history);
  const std::vector<std::string> waitingDays = WaitingDays(state, waiting, finished);
  state.currentPath = history.path;
  // Days the history holds already are not appended again: the finished day is the last whole
  // block when a run died before it emptied the database; a waiting day may be further back, when
  // a run could not empty TALLYDAY.HSP.
  const std::set<std::string_view> held = HeldAlready(history, waitingDays);
  std::vector<std::string> days;
  for (const std::string& day : waitingDays) {
    if (!held.contains(day) && day != finished) days.push_back(day);
  }
  if (!EndsWithBlock(history, finished)) days.push_back(finished);
  if (!days.empty()) {
    ShowStatus(state.screen, AddingLine(days));
    AppendDays(history, days);
  }
  return true;
}

// Keeps the `finished` day's block in the history, or in TALLYDAY.HSP when the history cannot
// take it.
void KeepDay(RunState& state, const std::string& finished) {
  BlockFile history{kHistoryName, platform::HomeFile(state.homeDir, kHistoryName)};
  BlockFile waiting{kWaitingName, platform::HomeFile(state.homeDir, kWaitingName)};
  // The history is the sysop's file, and the day must not stop at it: whatever keeps it from
  // taking the day, the day waits and the run goes on.
  try {
    if (!AddToHistory(state, history, waiting, finished)) return;
  } catch (const platform::Failure& fault) {
    return KeepWaiting(state, waiting, finished, fault.code(), history.path);
  }
  if (waiting.bytes && waiting.bytes->size() > 0) EmptyWaiting(state, waiting);
}

}  // namespace

HistoryBytes::HistoryBytes(platform::File& file) {
  const std::int64_t known = file.Size();
  if (known <= static_cast<std::int64_t>(kReadWholeUpTo)) {
    whole_ = platform::ReadStart(file, std::numeric_limits<std::size_t>::max());
    memory_ = whole_;
    size_ = whole_.size();
    return;
  }
  file_ = &file;
  size_ = static_cast<std::uint64_t>(known);
}

std::string_view HistoryBytes::At(std::uint64_t offset, std::size_t count) {
  if (offset >= size_) return {};
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  if (file_ == nullptr) return memory_.substr(static_cast<std::size_t>(offset), count);
  if (offset < bufferAt_ || offset + count > bufferAt_ + buffer_.size()) {
    // More than asked for, so that hops over short blocks take one read for several: twice as
    // much each time a read follows on from the one before, as a reading of short days does.
    const std::uint64_t end = bufferAt_ + buffer_.size();
    readAhead_ = offset >= bufferAt_ && offset < end + readAhead_
                     ? std::min(2 * readAhead_, kLookAtMost)
                     : kReadAhead;
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max(count, readAhead_), size_ - offset));
    buffer_.resize(wanted);
    buffer_.resize(file_->ReadAt(static_cast<std::int64_t>(offset), buffer_.data(), wanted));
    bufferAt_ = offset;
  }
  return std::string_view(buffer_).substr(static_cast<std::size_t>(offset - bufferAt_), count);
}

std::optional<std::size_t> HistoryBytes::HeaderCallers(std::uint64_t offset) {
  return HistoryHeaderCallers(At(offset, kRecordSize));
}

int HistoryBytes::HeaderDay(std::uint64_t offset) {
  // A header holds a date of the calendar, or it would be no header.
  return DayNumber(*ParseDatabaseDate(At(offset + kHeaderDateOffset, kHeaderDateWidth)));
}

void HistoryBytes::ForEachHeader(std::uint64_t from, std::uint64_t before,
                                 const std::function<bool(std::uint64_t, std::size_t)>& found) {
  if (size_ < kRecordSize) return;
  const std::uint64_t end = std::min(before, size_ - kRecordSize + 1);  // past the last start
  // A piece at a time, small first: the next header is most often near.
  std::size_t step = kFirstLook;
  for (std::uint64_t at = from; at < end;) {
    const auto span = static_cast<std::size_t>(std::min<std::uint64_t>(step, end - at));
    const std::string_view piece = At(at, span + kRecordSize - 1);
    for (std::size_t i = piece.find(kHeaderMark); i < span; i = piece.find(kHeaderMark, i + 1)) {
      if (const auto callers = HistoryHeaderCallers(piece.substr(i, kRecordSize))) {
        if (!found(at + i, *callers)) return;
      }
    }
    at += span;
    step = std::min(2 * step, kLookAtMost);
  }
}

std::optional<std::uint64_t> HistoryBytes::NextHeader(std::uint64_t from, std::uint64_t before) {
  std::optional<std::uint64_t> next;
  ForEachHeader(from, before, [&](std::uint64_t at, std::size_t) {
    next = at;
    return false;
  });
  return next;
}

std::optional<std::size_t> HistoryHeaderCallers(std::string_view record) {
  if (record.size() != kRecordSize || record[kNameOffset] != kHeaderMark) return std::nullopt;
  if (!ParseDatabaseDate(record.substr(kHeaderDateOffset, kHeaderDateWidth))) return std::nullopt;
  const std::size_t textsEnd = kBaudOffset;
  const std::size_t blanksStart = kHeaderDateOffset + kHeaderDateWidth;
  if (!AllAre(record.substr(blanksStart, textsEnd - blanksStart), ' ')) return std::nullopt;
  if (!AllAre(record.substr(kBaudOffset, kBaudWidth), '\0')) return std::nullopt;
  if (!AllAre(record.substr(kHistoryCountOffset + 2), '\0')) return std::nullopt;
  const CallerRecord header = DecodeCallerRecord(record);
  if (header.calls < 1) return std::nullopt;
  return static_cast<std::size_t>(header.calls);
}

HistoryPiece PieceAt(HistoryBytes& bytes, std::uint64_t at) {
  const std::uint64_t size = bytes.size();
  HistoryPiece piece{.offset = at};
  if (size - at < kRecordSize) {
    piece.kind = HistoryPiece::Kind::ShortTail;
    piece.size = size - at;
    return piece;
  }
  if (const auto callers = bytes.HeaderCallers(at)) {
    const std::uint64_t end = at + (1 + *callers) * kRecordSize;
    if (end <= size) {
      piece.callers = *callers;
      piece.size = end - at;
      return piece;
    }
    // A count that runs into the next day is damage, not a day cut short.
    if (const auto next = bytes.NextHeader(at + 1, size)) {
      piece.kind = HistoryPiece::Kind::Skipped;
      piece.size = *next - at;
      return piece;
    }
    piece.kind = HistoryPiece::Kind::Torn;
    piece.callers = *callers;
    piece.size = size - at;
    piece.whole = static_cast<std::size_t>(piece.size / kRecordSize - 1);
    return piece;
  }
  piece.kind = HistoryPiece::Kind::Skipped;
  piece.size = bytes.NextHeader(at + 1, size).value_or(size) - at;
  return piece;
}

std::uint64_t SyncPoint(HistoryBytes& bytes, std::uint64_t at) {
  at = std::min(at, bytes.size());
  // A header is a place of every reading when no block before it reaches over it: a reading that
  // skips damage stops at the first header, and only a block's count carries it further. Headers
  // that may do so start less than kLongestBlock bytes before it, so those bytes are looked at;
  // and a little more, for the header itself.
  // Where that finds none (a long block, or a caller whose record reads as a header and counts
  // over the days after it), it looks further back, and from the start at the last.
  for (const std::uint64_t more : {kSyncMargin, 2 * kLongestBlock, at}) {
    const std::uint64_t from = at > kLongestBlock - 1 + more ? at - (kLongestBlock - 1) - more : 0;
    // Before this, every header that could reach over a place has been seen.
    const std::uint64_t seen = from == 0 ? 0 : from + kLongestBlock - 1;
    std::optional<std::uint64_t> found;
    std::uint64_t reach = 0;  // the furthest end of a block that starts before the header
    bytes.ForEachHeader(from, at + 1, [&](std::uint64_t header, std::size_t callers) {
      const std::uint64_t end = header + (1 + callers) * kRecordSize;
      if (end > bytes.size()) return true;  // no block: it reaches over nothing
      if (header >= seen && reach <= header) found = header;
      reach = std::max(reach, end);
      return true;
    });
    if (found) return *found;
    if (from == 0) break;
  }
  return 0;
}

std::uint64_t StartOfDays(HistoryBytes& bytes, int firstDay) {
  // Narrowed to the last header seen before that day and the first place seen after: once the two
  // are close, a reading from before the one meets the day's block, and hops over the rest.
  std::uint64_t before = 0;
  std::uint64_t after = bytes.size();
  while (after - before > kBisectionSpan) {
    const std::uint64_t middle = before + (after - before) / 2;
    const auto header = bytes.NextHeader(middle, after);
    if (header && bytes.HeaderDay(*header) < firstDay) {
      before = *header;
    } else {
      after = middle;
    }
  }
  return SyncPoint(bytes, before);
}

std::uint64_t StartOfTail(HistoryBytes& bytes) {
  return bytes.size() > kLongestBlock ? SyncPoint(bytes, bytes.size() - kLongestBlock) : 0;
}

std::string_view BlockDate(std::string_view bytes, const HistoryBlock& block) {
  return bytes.substr(static_cast<std::size_t>(block.offset) + kHeaderDateOffset, kHeaderDateWidth);
}

std::string_view BlockRecords(std::string_view bytes, const HistoryBlock& block) {
  return bytes.substr(static_cast<std::size_t>(block.offset) + kRecordSize,
                      block.callers * kRecordSize);
}

HistoryLayout ScanHistory(HistoryBytes& bytes, std::uint64_t start) {
  HistoryLayout layout;
  layout.start = start;
  layout.keptEnd = bytes.size();
  for (std::uint64_t at = start; at < bytes.size();) {
    const HistoryPiece piece = PieceAt(bytes, at);
    switch (piece.kind) {
      case HistoryPiece::Kind::Block: layout.blocks.push_back({at, piece.callers}); break;
      case HistoryPiece::Kind::Skipped: layout.skipped.push_back({at, piece.size}); break;
      case HistoryPiece::Kind::Torn:
        layout.torn = TornBlock{at, piece.callers, piece.whole};
        layout.keptEnd = at;
        break;
      case HistoryPiece::Kind::ShortTail: layout.keptEnd = at; break;
    }
    at += piece.size;
  }
  return layout;
}

HistoryLayout ScanHistory(std::string_view bytes) {
  HistoryBytes reading(bytes);
  return ScanHistory(reading, 0);
}

std::vector<HistoryBlock> ReadableBlocks(const HistoryLayout& layout) {
  std::vector<HistoryBlock> blocks = layout.blocks;
  if (layout.torn && layout.torn->whole > 0) blocks.push_back(layout.torn->Kept());
  return blocks;
}

std::string DamageInWords(HistoryBytes& bytes, const HistoryPiece& piece) {
  switch (piece.kind) {
    case HistoryPiece::Kind::Block: break;
    case HistoryPiece::Kind::Skipped:
      return "skipped " + std::to_string(piece.size) + " bytes at byte " +
             std::to_string(piece.offset) + " that hold no whole day";
    case HistoryPiece::Kind::Torn: {
      const std::uint64_t cut = (1 + piece.callers) * kRecordSize - piece.size;
      return "the day " +
             std::string(bytes.At(piece.offset + kHeaderDateOffset, kHeaderDateWidth)) +
             " at byte " + std::to_string(piece.offset) + " is cut " + std::to_string(cut) +
             " bytes short: " + std::to_string(piece.whole) + " of its " +
             std::to_string(piece.callers) + " callers are whole";
    }
    case HistoryPiece::Kind::ShortTail:
      return "the last " + std::to_string(piece.size) + " bytes, from byte " +
             std::to_string(piece.offset) + ", are less than a record";
  }
  return {};
}

std::vector<std::string> HistoryDamage(HistoryBytes& bytes, const HistoryLayout& layout) {
  std::vector<std::string> damage;
  for (const SkippedBytes& skipped : layout.skipped) {
    damage.push_back(DamageInWords(
        bytes,
        {.kind = HistoryPiece::Kind::Skipped, .offset = skipped.offset, .size = skipped.size}));
  }
  if (const auto& torn = layout.torn) {
    damage.push_back(DamageInWords(bytes, {.kind = HistoryPiece::Kind::Torn,
                                           .offset = torn->offset,
                                           .size = bytes.size() - torn->offset,
                                           .callers = torn->callers,
                                           .whole = torn->whole}));
  } else if (layout.keptEnd < bytes.size()) {
    damage.push_back(DamageInWords(bytes, {.kind = HistoryPiece::Kind::ShortTail,
                                           .offset = layout.keptEnd,
                                           .size = bytes.size() - layout.keptEnd}));
  }
  return damage;
}

std::vector<std::string> HistoryDamage(std::string_view bytes, const HistoryLayout& layout) {
  HistoryBytes reading(bytes);
  return HistoryDamage(reading, layout);
}

std::string HistoryBlockOf(std::string_view database) {
  if (database.size() < kRecordSize) return {};
  const std::string_view date = database.substr(kHeaderDateOffset, kHeaderDateWidth);
  if (!ParseDatabaseDate(date)) return {};
  // A day of more callers than a block's count can say is a damaged database: its first ones are
  // kept, and the new day goes on, where a failure would stop every later run at the day change.
  const std::size_t callers =
      std::min(database.size() / kRecordSize - 1, static_cast<std::size_t>(kMostCallersOfABlock));
  if (callers == 0) return {};
  return HeaderOf(date, callers) + std::string(database.substr(kRecordSize, callers * kRecordSize));
}

void KeepFinishedDay(RunState& state, std::string_view database) {
  const std::string databasePath = state.currentPath;
  const std::string finished = HistoryBlockOf(database);
  if (!finished.empty()) KeepDay(state, finished);
  state.currentPath = databasePath;
}

}  // namespace tally
