#include "report/stored_days.h"

#include <algorithm>
#include <map>
#include <memory>

#include "common/calendar.h"
#include "daily/daily_database.h"
#include "platform/paths.h"

namespace tally {

StoredDays ReadStoredDays(platform::Files& files, const std::string& homeDir,
                          std::string& currentPath) {
  StoredDays stored;
  {
    currentPath = platform::HomeFile(homeDir, "TALLYDAY.DAT");
    const std::unique_ptr<platform::File> database =
        files.Open(currentPath, platform::OpenMode::ExistingRecords);
    // Held while both files are read: a run that keeps a day appends it and empties the database
    // under this lock, so the two are read as one.
    if (database) {
      database->Lock();
      stored.database = platform::ReadWhole(*database);
    }
    currentPath = platform::HomeFile(homeDir, "TALLYDAY.HST");
    if (const auto history = files.Open(currentPath, platform::OpenMode::ExistingRecords)) {
      stored.history = platform::ReadWhole(*history);
    }
  }

  std::map<int, StoredDay> byDay;
  const HistoryLayout layout = ScanHistory(stored.history);
  stored.skipped = layout.skipped;
  for (const HistoryBlock& block : layout.blocks) {
    // A block's header holds a date of the calendar, or it would be no block.
    const platform::LocalTime date = *ParseDatabaseDate(BlockDate(stored.history, block));
    byDay[DayNumber(date)] = {DayNumber(date), date, false, block.offset + kRecordSize,
                              block.callers};
  }
  const std::string_view database = stored.database;
  if (const std::string_view records = CallerRecordsOf(database); !records.empty()) {
    if (const auto date = ParseDatabaseDate(database.substr(kHeaderDateOffset, kHeaderDateWidth))) {
      byDay[DayNumber(*date)] = {DayNumber(*date), *date, true, kRecordSize,
                                 records.size() / kRecordSize};
    }
  }
  for (const auto& entry : byDay) stored.days.push_back(entry.second);
  return stored;
}

std::string_view DayRecords(const StoredDays& stored, const StoredDay& day) {
  const std::string_view bytes = day.inDatabase ? stored.database : stored.history;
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
