#include "daily/history.h"

#include <algorithm>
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

bool AllAre(std::string_view bytes, char c) {
  return std::all_of(bytes.begin(), bytes.end(), [c](char b) { return b == c; });
}

// The first offset from `from` on where a header starts, if any.
std::optional<std::size_t> NextHeader(std::string_view bytes, std::size_t from) {
  for (std::size_t at = from; at + kRecordSize <= bytes.size(); ++at) {
    at = bytes.find(kHeaderMark, at);
    if (at == std::string_view::npos || at + kRecordSize > bytes.size()) return std::nullopt;
    if (HistoryHeaderCallers(bytes.substr(at, kRecordSize))) return at;
  }
  return std::nullopt;
}

// A file of blocks as this run found it: TALLYDAY.HST or TALLYDAY.HSP.
struct BlockFile {
  std::string_view name;
  std::string path;
  std::unique_ptr<platform::File> file{};  // null while it is not open, or when it is not there
  std::string bytes{};
  HistoryLayout layout{};
};

// Opens and reads the file; false when `mode` is ExistingRecords and it is not there.
bool OpenBlocks(RunState& state, BlockFile& blocks, platform::OpenMode mode) {
  blocks.file = state.Open(blocks.path, mode);
  if (!blocks.file) return false;
  blocks.bytes = platform::ReadStart(*blocks.file, static_cast<std::size_t>(blocks.file->Size()));
  blocks.layout = ScanHistory(blocks.bytes);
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

// The bytes of the file's last whole block; nothing when it has none.
std::string_view LastBlock(const BlockFile& blocks) {
  if (blocks.layout.blocks.empty()) return {};
  const HistoryBlock& last = blocks.layout.blocks.back();
  return std::string_view(blocks.bytes).substr(last.offset, last.end() - last.offset);
}

// The days the file holds, each as a block's bytes, oldest first. A torn block's whole records
// are a day of their own, under a header that counts them, unless it is the day of `finished`,
// which holds them all.
std::vector<std::string> DaysOf(const BlockFile& blocks, std::string_view finished) {
  std::vector<std::string> days;
  for (const HistoryBlock& block : ReadableBlocks(blocks.layout)) {
    const std::string_view date = BlockDate(blocks.bytes, block);
    if (blocks.layout.torn && block.offset == blocks.layout.torn->offset &&
        date == DateOfBlock(finished)) {
      continue;
    }
    days.push_back(HeaderOf(date, block.callers) + std::string(BlockRecords(blocks.bytes, block)));
  }
  return days;
}

// Damage met in the file: one status line and one record, however many pieces there are.
void SayDamage(RunState& state, const BlockFile& blocks) {
  const std::vector<std::string> damage = HistoryDamage(blocks.bytes, blocks.layout);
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
std::size_t Repair(BlockFile& blocks, const std::set<std::string_view>& written) {
  platform::File& file = *blocks.file;
  const HistoryLayout& layout = blocks.layout;
  const std::string_view bytes = blocks.bytes;
  bool repaired = false;
  // A header whose callers ran past the end while later days follow has a damaged count, which
  // the readers skip; the new days would make the file long enough for it, and its count would
  // swallow the days after it. Its mark goes, so that no reader takes it for a header again.
  for (const SkippedBytes& skipped : layout.skipped) {
    if (HistoryHeaderCallers(bytes.substr(skipped.offset, kRecordSize))) {
      file.WriteAt(static_cast<std::int64_t>(skipped.offset), " ");
      repaired = true;
    }
  }
  std::size_t end = layout.keptEnd;
  // A torn block of a day that is written again whole goes; any other keeps its whole records.
  if (const auto& torn = layout.torn; torn && torn->whole > 0) {
    const std::string_view date = BlockDate(bytes, torn->Kept());
    if (!written.contains(date)) {
      file.WriteAt(static_cast<std::int64_t>(torn->offset), HeaderOf(date, torn->whole));
      end = torn->Kept().end();
      repaired = true;
    }
  }
  if (end < bytes.size()) {
    file.Truncate(static_cast<std::int64_t>(end));
    repaired = true;
  }
  if (repaired) file.Flush();
  return end;
}

// Repairs the file, writes `days` after what it keeps in one piece and flushes it.
void AppendDays(BlockFile& blocks, const std::vector<std::string>& days) {
  std::set<std::string_view> written;
  std::string joined;
  for (const std::string& day : days) {
    written.insert(DateOfBlock(day));
    joined += day;
  }
  const std::size_t end = Repair(blocks, written);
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
    OpenBlocks(state, waiting, platform::OpenMode::Records);
    SayDamage(state, waiting);
  }
  // A run that died before it emptied the database kept the day here already.
  if (LastBlock(waiting) == finished) return;
  state.currentPath = waiting.path;
  AppendDays(waiting, {finished});
  // A file nothing was kept in may be new, made by this run or by one that died before it got
  // this far: its name is on disk only once its folder is flushed.
  if (waiting.bytes.empty()) state.platform.files.FlushFolder(state.homeDir);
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

// Keeps the `finished` day's block in the history, or in TALLYDAY.HSP when the history cannot
// take it.
void KeepDay(RunState& state, const std::string& finished) {
  BlockFile history{kHistoryName, platform::HomeFile(state.homeDir, kHistoryName)};
  BlockFile waiting{kWaitingName, platform::HomeFile(state.homeDir, kWaitingName)};
  // The history is the sysop's file, and the day must not stop at it: whatever keeps it from
  // taking the day, the day waits and the run goes on. Only the history's steps fall back so.
  int failure = 0;
  try {
    if (!OpenBlocks(state, history, platform::OpenMode::ExistingRecords)) return;  // none kept
  } catch (const platform::Failure& fault) {
    failure = fault.code();
  }
  if (failure == 0) {
    SayDamage(state, history);
    try {
      if (OpenBlocks(state, waiting, platform::OpenMode::ExistingRecords))
        SayDamage(state, waiting);
    } catch (const platform::Failure& fault) {
      // Its days wait on, and the finished day goes to the history all the same.
      ReportFault(state,
                  " " + std::string(kWaitingName) + " Error " + std::to_string(fault.code()) +
                      ": its Days wait...",
                  fault.code(), platform::ErrorMessage(fault.code(), waiting.path));
      waiting.file.reset();
    }
    // Days the history holds already are not appended again: the finished day is the last whole
    // block when a run died before it emptied the database; a waiting day may be anywhere in it,
    // when a run could not empty TALLYDAY.HSP.
    std::set<std::string_view> kept;
    for (const HistoryBlock& block : history.layout.blocks) {
      kept.insert(std::string_view(history.bytes).substr(block.offset, block.end() - block.offset));
    }
    std::vector<std::string> days;
    for (std::string& day : DaysOf(waiting, finished)) {
      if (!kept.contains(day) && day != finished) days.push_back(std::move(day));
    }
    if (LastBlock(history) != finished) days.push_back(finished);
    try {
      if (!days.empty()) {
        ShowStatus(state.screen, AddingLine(days));
        state.currentPath = history.path;
        AppendDays(history, days);
      }
    } catch (const platform::Failure& fault) {
      failure = fault.code();
    }
    if (failure == 0) {
      if (waiting.file && !waiting.bytes.empty()) EmptyWaiting(state, waiting);
      return;
    }
  }
  KeepWaiting(state, waiting, finished, failure, history.path);
}

}  // namespace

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

std::string_view BlockDate(std::string_view bytes, const HistoryBlock& block) {
  return bytes.substr(block.offset + kHeaderDateOffset, kHeaderDateWidth);
}

std::string_view BlockRecords(std::string_view bytes, const HistoryBlock& block) {
  return bytes.substr(block.offset + kRecordSize, block.callers * kRecordSize);
}

HistoryLayout ScanHistory(std::string_view bytes) {
  HistoryLayout layout;
  layout.keptEnd = bytes.size();
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < kRecordSize) {
      layout.keptEnd = at;  // an append cut short inside its header
      break;
    }
    if (const auto callers = HistoryHeaderCallers(bytes.substr(at, kRecordSize))) {
      const HistoryBlock block{at, *callers};
      if (block.end() <= bytes.size()) {
        layout.blocks.push_back(block);
        at = block.end();
        continue;
      }
      const auto next = NextHeader(bytes, at + 1);
      if (!next) {
        layout.keptEnd = at;  // an append cut short among its callers
        layout.torn = TornBlock{at, *callers, (bytes.size() - at) / kRecordSize - 1};
        break;
      }
      // A count that runs into the next day is damage, not a day cut short.
      layout.skipped.push_back({at, *next - at});
      at = *next;
      continue;
    }
    const std::size_t next = NextHeader(bytes, at + 1).value_or(bytes.size());
    layout.skipped.push_back({at, next - at});
    at = next;
  }
  return layout;
}

std::vector<HistoryBlock> ReadableBlocks(const HistoryLayout& layout) {
  std::vector<HistoryBlock> blocks = layout.blocks;
  if (layout.torn && layout.torn->whole > 0) blocks.push_back(layout.torn->Kept());
  return blocks;
}

std::vector<std::string> HistoryDamage(std::string_view bytes, const HistoryLayout& layout) {
  std::vector<std::string> damage;
  for (const SkippedBytes& skipped : layout.skipped) {
    damage.push_back("skipped " + std::to_string(skipped.size) + " bytes at byte " +
                     std::to_string(skipped.offset) + " that hold no whole day");
  }
  if (const auto& torn = layout.torn) {
    const std::size_t cut = (1 + torn->callers) * kRecordSize - (bytes.size() - torn->offset);
    damage.push_back("the day " + std::string(BlockDate(bytes, torn->Kept())) + " at byte " +
                     std::to_string(torn->offset) + " is cut " + std::to_string(cut) +
                     " bytes short: " + std::to_string(torn->whole) + " of its " +
                     std::to_string(torn->callers) + " callers are whole");
  } else if (layout.keptEnd < bytes.size()) {
    damage.push_back("the last " + std::to_string(bytes.size() - layout.keptEnd) +
                     " bytes, from byte " + std::to_string(layout.keptEnd) +
                     ", are less than a record");
  }
  return damage;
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
