#include "report/stored_days.h"

#include <algorithm>
#include <map>
#include <memory>

#include "common/calendar.h"
#include "daily/daily_database.h"
#include "platform/paths.h"

namespace tally {

namespace {

// The whole file, or nothing for one that is not there.
std::string ReadIfThere(platform::File* file) {
  return file ? platform::ReadWhole(*file) : std::string();
}

}  // namespace

StoredDays ReadStoredDays(platform::Files& files, const std::string& homeDir,
                          std::string& currentPath) {
  StoredDays stored;
  {
    currentPath = platform::HomeFile(homeDir, "TALLYDAY.DAT");
    const std::unique_ptr<platform::File> database =
        files.Open(currentPath, platform::OpenMode::ExistingRecords);
    // Held while both files are read: a run that keeps a day appends it and empties the database
    // under this lock, so the two are read as one.
    if (database) database->Lock();
    stored.database = ReadIfThere(database.get());
    currentPath = platform::HomeFile(homeDir, kHistoryName);
    stored.history =
        ReadIfThere(files.Open(currentPath, platform::OpenMode::ExistingRecords).get());
    currentPath = platform::HomeFile(homeDir, kWaitingName);
    stored.waiting =
        ReadIfThere(files.Open(currentPath, platform::OpenMode::ExistingRecords).get());
  }

  std::map<int, StoredDay> byDay;
  for (const auto place : {StoredDay::Place::History, StoredDay::Place::Waiting}) {
    const bool history = place == StoredDay::Place::History;
    const std::string& bytes = history ? stored.history : stored.waiting;
    const HistoryLayout layout = ScanHistory(bytes);
    const std::string path = platform::HomeFile(homeDir, history ? kHistoryName : kWaitingName);
    for (const std::string& piece : HistoryDamage(bytes, layout)) {
      stored.damage.push_back(path);
      stored.damage.back() += ": ";
      stored.damage.back() += piece;
    }
    for (const HistoryBlock& block : ReadableBlocks(layout)) {
      // A block's header holds a date of the calendar, or it would be no block.
      const platform::LocalTime date = *ParseDatabaseDate(BlockDate(bytes, block));
      byDay[DayNumber(date)] = {DayNumber(date), date, place, block.offset + kRecordSize,
                                block.callers};
    }
  }
  const std::string_view database = stored.database;
  if (const std::string_view records = CallerRecordsOf(database); !records.empty()) {
    if (const auto date = ParseDatabaseDate(database.substr(kHeaderDateOffset, kHeaderDateWidth))) {
      byDay[DayNumber(*date)] = {DayNumber(*date), *date, StoredDay::Place::Database, kRecordSize,
                                 records.size() / kRecordSize};
    }
  }
  for (const auto& entry : byDay) stored.days.push_back(entry.second);
  return stored;
}

std::string_view DayRecords(const StoredDays& stored, const StoredDay& day) {
  const std::string_view bytes = day.place == StoredDay::Place::Database  ? stored.database
                                 : day.place == StoredDay::Place::Waiting ? stored.waiting
                                                                          : stored.history;
  return bytes.substr(day.offset, day.callers * kRecordSize);
}

std::vector<CallerRecord> DayCallers(const StoredDays& stored, const StoredDay& day) {
  return DecodeCallerRecords(DayRecords(stored, day));
}

const StoredDay* FindDay(const StoredDays& stored, int dayNumber) {
  const auto found =
      std::lower_bound(stored.days.begin(), stored.days.end(), dayNumber,
                       [](const StoredDay& day, int number) { return day.dayNumber < number; });
  return found != stored.days.end() && found->dayNumber == dayNumber ? &*found : nullptr;
}

}  // namespace tally
