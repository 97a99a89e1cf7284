#pragma once
// The days a report sees: the finished days of TALLYDAY.HST and the day of TALLYDAY.DAT (its
// header's date, which stays yesterday's until today's first call). Both are read whole, under
// the database's lock, and nothing is created: a file that is not there holds no day. A date met
// twice is the later one's: a later block of the history, and TALLYDAY.DAT's day over the
// history's (after a run died between keeping its day and emptying the database, both hold it).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "daily/caller_record.h"
#include "daily/history.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace tally {

struct StoredDay {
  int dayNumber = 0;  // DayNumber of its date
  platform::LocalTime date;
  bool inDatabase = false;  // TALLYDAY.DAT's day rather than a block of the history
  std::size_t offset = 0;   // of its first caller record in the file's bytes
  std::size_t callers = 0;
};

struct StoredDays {
  std::string database;               // TALLYDAY.DAT's bytes
  std::string history;                // TALLYDAY.HST's bytes
  std::vector<StoredDay> days;        // oldest first, one per date, each with a caller or more
  std::vector<SkippedBytes> skipped;  // what of the history no reader can take as a day
};

// Sets `currentPath` before each open, so that a failure can name the file.
StoredDays ReadStoredDays(platform::Files& files, const std::string& homeDir,
                          std::string& currentPath);

// The caller records of `day`, 65 bytes each.
std::string_view DayRecords(const StoredDays& stored, const StoredDay& day);
std::vector<CallerRecord> DayCallers(const StoredDays& stored, const StoredDay& day);

// The day of `dayNumber`, or null.
const StoredDay* FindDay(const StoredDays& stored, int dayNumber);

}  // namespace tally
