#include "report/stored_days.h"

#include <algorithm>
#include <map>

#include "common/calendar.h"
#include "daily/daily_database.h"
#include "platform/paths.h"

namespace tally {

namespace {

void Hold(StoredDays& stored, int dayNumber) {
  stored.firstHeld = std::min(stored.firstHeld.value_or(dayNumber), dayNumber);
  stored.lastHeld = std::max(stored.lastHeld.value_or(dayNumber), dayNumber);
}

// The part of a piece that is a day: a whole block, or the whole records of a torn one.
std::optional<HistoryBlock> DayOf(const HistoryPiece& piece) {
  if (piece.kind == HistoryPiece::Kind::Block) return HistoryBlock{piece.offset, piece.callers};
  if (piece.kind == HistoryPiece::Kind::Torn && piece.whole > 0) {
    return HistoryBlock{piece.offset, piece.whole};
  }
  return std::nullopt;
}

// The first day the file holds: the whole reading's first day, most often its first block.
void HoldFirstDay(HistoryBytes& bytes, StoredDays& stored) {
  for (std::uint64_t at = 0; at < bytes.size();) {
    const HistoryPiece piece = PieceAt(bytes, at);
    if (DayOf(piece)) return Hold(stored, bytes.HeaderDay(at));
    at += piece.size;
  }
}

// The day's entry of `block`, a piece of `bytes` that starts with its header. The waiting days'
// records are copied, for a run may empty that file once the lock is released.
StoredDay KeepDay(HistoryBytes& bytes, StoredDay::Place place, const HistoryBlock& block,
                  StoredDays& stored) {
  const int day = bytes.HeaderDay(block.offset);
  StoredDay kept = {day, DateOfDay(day), place, block.offset + kRecordSize, block.callers};
  if (place == StoredDay::Place::Waiting) {
    kept.offset = stored.waiting.size();
    stored.waiting += bytes.At(block.offset + kRecordSize, block.callers * kRecordSize);
  }
  return kept;
}

// The days of one file of blocks from `firstDay` to `lastDay` into `byDay`, a later block over an
// earlier one, read from where its blocks of `firstDay` on start to the end.
void ReadBlocks(HistoryBytes& bytes, StoredDay::Place place, const std::string& path, int firstDay,
                int lastDay, StoredDays& stored, std::map<int, StoredDay>& byDay) {
  HoldFirstDay(bytes, stored);
  std::vector<std::string> damage;
  bool periodBegun = false;
  for (std::uint64_t at = StartOfDays(bytes, firstDay); at < bytes.size();) {
    const HistoryPiece piece = PieceAt(bytes, at);
    if (const std::optional<HistoryBlock> block = DayOf(piece)) {
      const int day = bytes.HeaderDay(at);
      Hold(stored, day);
      if (day < firstDay && !periodBegun) {
        damage.clear();  // before the period: its damage is not the report's
      } else {
        periodBegun = true;
      }
      if (day >= firstDay && day <= lastDay) byDay[day] = KeepDay(bytes, place, *block, stored);
    }
    if (piece.kind != HistoryPiece::Kind::Block) {
      damage.push_back(path + ": " + DamageInWords(bytes, piece));
    }
    at += piece.size;
  }
  stored.damage.insert(stored.damage.end(), damage.begin(), damage.end());
}

// Where the reading from a file's end starts: a window this far back, each one twice the one after
// it, up to the widest. The first holds a month of a small board's days; the widest keeps the
// pieces of one window, 40 bytes each, to a few megabytes for the shortest days.
constexpr std::uint64_t kFirstWindow = std::uint64_t{256} * 1024;
constexpr std::uint64_t kWidestWindow = std::uint64_t{4} * 1024 * 1024;

// The days of one file of blocks from its end back into `byDay`, a date in it already the later
// place's, until the days hold `wanted` callers (`callers` counts them). Each window is read from
// a place of SyncPoint on to where the window after it began, which every reading passes too, so
// the pieces are those of a reading from the start.
void ReadBlocksFromEnd(HistoryBytes& bytes, StoredDay::Place place, const std::string& path,
                       std::size_t wanted, std::size_t& callers, StoredDays& stored,
                       std::map<int, StoredDay>& byDay) {
  std::vector<std::string> damage;  // in the order of the file
  std::uint64_t window = kFirstWindow;
  for (std::uint64_t end = bytes.size(); end > 0 && callers < wanted;) {
    const std::uint64_t start = end > window ? SyncPoint(bytes, end - window) : 0;
    std::vector<HistoryPiece> pieces;
    for (std::uint64_t at = start; at < end;) {
      pieces.push_back(PieceAt(bytes, at));
      at += pieces.back().size;
    }
    std::vector<std::string> newestFirst;
    for (auto piece = pieces.rbegin(); piece != pieces.rend() && callers < wanted; ++piece) {
      if (piece->kind != HistoryPiece::Kind::Block) {
        newestFirst.push_back(path + ": " + DamageInWords(bytes, *piece));
      }
      const std::optional<HistoryBlock> block = DayOf(*piece);
      if (!block || byDay.contains(bytes.HeaderDay(block->offset))) continue;
      const StoredDay day = KeepDay(bytes, place, *block, stored);
      byDay[day.dayNumber] = day;
      callers += day.callers;
    }
    damage.insert(damage.begin(), newestFirst.rbegin(), newestFirst.rend());
    end = start;
    window = std::min(2 * window, kWidestWindow);
  }
  stored.damage.insert(stored.damage.end(), damage.begin(), damage.end());
}

// TALLYDAY.DAT's day: its header's date and its whole caller records, when it holds any.
std::optional<StoredDay> DatabaseDay(std::string_view database) {
  const std::string_view records = CallerRecordsOf(database);
  if (records.empty()) return std::nullopt;
  const auto date = ParseDatabaseDate(database.substr(kHeaderDateOffset, kHeaderDateWidth));
  if (!date) return std::nullopt;
  return StoredDay{DayNumber(*date), *date, StoredDay::Place::Database, kRecordSize,
                   records.size() / kRecordSize};
}

// TALLYDAY.DAT, when it is there, locked and read into `stored`. The lock is held while the days
// are found: a run that keeps a day appends it and empties the database under this lock, so the
// files are read as one.
std::unique_ptr<platform::File> LockDatabase(platform::Files& files, const std::string& homeDir,
                                             StoredDays& stored, std::string& currentPath) {
  currentPath = platform::HomeFile(homeDir, "TALLYDAY.DAT");
  std::unique_ptr<platform::File> database =
      files.Open(currentPath, platform::OpenMode::ExistingRecords);
  if (database) {
    database->Lock();
    stored.database = platform::ReadWhole(*database);
  }
  return database;
}

}  // namespace

StoredDays ReadStoredDays(platform::Files& files, const std::string& homeDir, int firstDay,
                          int lastDay, std::string& currentPath) {
  StoredDays stored;
  std::map<int, StoredDay> byDay;
  {
    const std::unique_ptr<platform::File> database =
        LockDatabase(files, homeDir, stored, currentPath);
    stored.historyPath = platform::HomeFile(homeDir, kHistoryName);
    currentPath = stored.historyPath;
    stored.history = files.Open(currentPath, platform::OpenMode::ExistingRecords);
    if (stored.history) {
      stored.historyBytes = std::make_unique<HistoryBytes>(*stored.history);
      ReadBlocks(*stored.historyBytes, StoredDay::Place::History, currentPath, firstDay, lastDay,
                 stored, byDay);
    }
    currentPath = platform::HomeFile(homeDir, kWaitingName);
    if (const std::unique_ptr<platform::File> waiting =
            files.Open(currentPath, platform::OpenMode::ExistingRecords)) {
      HistoryBytes bytes(*waiting);
      ReadBlocks(bytes, StoredDay::Place::Waiting, currentPath, firstDay, lastDay, stored, byDay);
    }
  }
  if (const std::optional<StoredDay> day = DatabaseDay(stored.database)) {
    Hold(stored, day->dayNumber);
    if (day->dayNumber >= firstDay && day->dayNumber <= lastDay) byDay[day->dayNumber] = *day;
  }
  for (const auto& entry : byDay) stored.days.push_back(entry.second);
  return stored;
}

StoredDays ReadNewestDays(platform::Files& files, const std::string& homeDir, std::size_t callers,
                          std::string& currentPath) {
  StoredDays stored;
  std::map<int, StoredDay> byDay;
  std::size_t found = 0;
  const std::unique_ptr<platform::File> database =
      LockDatabase(files, homeDir, stored, currentPath);
  if (const std::optional<StoredDay> day = DatabaseDay(stored.database)) {
    byDay[day->dayNumber] = *day;
    found += day->callers;
  }
  currentPath = platform::HomeFile(homeDir, kWaitingName);
  if (const std::unique_ptr<platform::File> waiting =
          files.Open(currentPath, platform::OpenMode::ExistingRecords)) {
    HistoryBytes bytes(*waiting);
    ReadBlocksFromEnd(bytes, StoredDay::Place::Waiting, currentPath, callers, found, stored, byDay);
  }
  // The history's damage is named before the waiting file's, as ReadStoredDays names it.
  const std::size_t waitingDamage = stored.damage.size();
  stored.historyPath = platform::HomeFile(homeDir, kHistoryName);
  currentPath = stored.historyPath;
  stored.history = files.Open(currentPath, platform::OpenMode::ExistingRecords);
  if (stored.history) {
    stored.historyBytes = std::make_unique<HistoryBytes>(*stored.history);
    ReadBlocksFromEnd(*stored.historyBytes, StoredDay::Place::History, currentPath, callers, found,
                      stored, byDay);
  }
  std::rotate(stored.damage.begin(),
              stored.damage.begin() + static_cast<std::ptrdiff_t>(waitingDamage),
              stored.damage.end());
  for (const auto& entry : byDay) stored.days.push_back(entry.second);
  return stored;
}

std::string_view DayRecords(StoredDays& stored, const StoredDay& day, std::string& currentPath) {
  const std::size_t size = day.callers * kRecordSize;
  switch (day.place) {
    case StoredDay::Place::Database:
      return std::string_view(stored.database).substr(static_cast<std::size_t>(day.offset), size);
    case StoredDay::Place::Waiting:
      return std::string_view(stored.waiting).substr(static_cast<std::size_t>(day.offset), size);
    case StoredDay::Place::History: break;
  }
  currentPath = stored.historyPath;
  const std::string_view records = stored.historyBytes->At(day.offset, size);
  return records.substr(0, records.size() - records.size() % kRecordSize);
}

std::vector<CallerRecord> DayCallers(StoredDays& stored, const StoredDay& day,
                                     std::string& currentPath) {
  return DecodeCallerRecords(DayRecords(stored, day, currentPath));
}

const StoredDay* FindDay(const StoredDays& stored, int dayNumber) {
  const auto found =
      std::lower_bound(stored.days.begin(), stored.days.end(), dayNumber,
                       [](const StoredDay& day, int number) { return day.dayNumber < number; });
  return found != stored.days.end() && found->dayNumber == dayNumber ? &*found : nullptr;
}

}  // namespace tally
