#include "daily/history.h"

#include <algorithm>

#include "common/calendar.h"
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

// Appends the day of `database` to `history`, unless the history's last whole block holds it.
void AppendDay(platform::File& history, std::string_view database, StatusScreen& screen) {
  const std::string block = HistoryBlockOf(database);
  if (block.empty()) return;
  const std::string bytes = platform::ReadStart(history, static_cast<std::size_t>(history.Size()));
  const HistoryLayout layout = ScanHistory(bytes);
  const std::string date = block.substr(kHeaderDateOffset, kHeaderDateWidth);
  // A run that died between its append and emptying the database has kept this day already.
  if (!layout.blocks.empty() && BlockDate(bytes, layout.blocks.back()) == date) return;
  ShowStatus(screen, " Adding " + date + " to the History File...");
  // A header whose callers ran past the end while later days follow has a damaged count, which
  // the readers skip; the new day would make the file long enough for it, and its count would
  // swallow the days after it. Its mark goes, so that no reader takes it for a header again.
  for (const SkippedBytes& skipped : layout.skipped) {
    if (HistoryHeaderCallers(std::string_view(bytes).substr(skipped.offset, kRecordSize))) {
      history.WriteAt(static_cast<std::int64_t>(skipped.offset), " ");
    }
  }
  const auto end = static_cast<std::int64_t>(layout.keptEnd);
  if (layout.keptEnd < bytes.size()) history.Truncate(end);
  history.WriteAt(end, block);
  history.Flush();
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

std::string HistoryBlockOf(std::string_view database) {
  if (database.size() < kRecordSize) return {};
  const std::string_view date = database.substr(kHeaderDateOffset, kHeaderDateWidth);
  if (!ParseDatabaseDate(date)) return {};
  // A day of more callers than a block's count can say is a damaged database: its first ones are
  // kept, and the new day goes on, where a failure would stop every later run at the day change.
  const std::size_t callers =
      std::min(database.size() / kRecordSize - 1, static_cast<std::size_t>(kMostCallersOfABlock));
  if (callers == 0) return {};
  CallerRecord header;
  header.name = std::string(1, kHeaderMark) + std::string(date);
  header.calls = static_cast<std::int16_t>(callers);
  return EncodeCallerRecord(header) +
         std::string(database.substr(kRecordSize, callers * kRecordSize));
}

void KeepFinishedDay(RunState& state, std::string_view database) {
  const std::string databasePath = state.currentPath;
  const std::unique_ptr<platform::File> history = state.Open(
      platform::HomeFile(state.homeDir, "TALLYDAY.HST"), platform::OpenMode::ExistingRecords);
  if (history) AppendDay(*history, database, state.screen);
  state.currentPath = databasePath;
}

}  // namespace tally
