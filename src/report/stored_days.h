#pragma once
// The days a report sees: the finished days of TALLYDAY.HST, those that wait for it in
// TALLYDAY.HSP, and the day of TALLYDAY.DAT (its header's date, which stays yesterday's until
// today's first call). All are read whole, under the database's lock, and nothing is created: a
// file that is not there holds no day. A torn last block gives its whole records. A date met
// twice is the later place's: a later block, TALLYDAY.HSP over the history, and TALLYDAY.DAT's day
// over both (after a run died between keeping its day and emptying the database, both hold it).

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
  enum class Place { History, Waiting, Database };
  Place place = Place::History;  // the file it is read from
  std::size_t offset = 0;        // of its first caller record in the file's bytes
  std::size_t callers = 0;
};

struct StoredDays {
  std::string database;             // TALLYDAY.DAT's bytes
  std::string history;              // TALLYDAY.HST's bytes
  std::string waiting;              // TALLYDAY.HSP's bytes
  std::vector<StoredDay> days;      // oldest first, one per date, each with a caller or more
  std::vector<std::string> damage;  // each piece of either file that is no whole day, in words,
                                    // after the file's path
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
