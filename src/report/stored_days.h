#pragma once
// The days a report sees: the finished days of TALLYDAY.HST, those that wait for it in
// TALLYDAY.HSP, and the day of TALLYDAY.DAT (its header's date, which stays yesterday's until
// today's first call). A report asks for the days of a period, and only those are read: under the
// database's lock, the history's blocks are found from the first day of the period on (by
// bisection over their dates) and TALLYDAY.DAT and the waiting days of the period are read; once
// the lock is released, the history's days are read one at a time as the report asks for them (a
// run only ever appends whole blocks, which it never changes again). Nothing is created: a file
// that is not there holds no day. A torn last block gives its whole records. A date met twice is
// the later place's: a later block, TALLYDAY.HSP over the history, and TALLYDAY.DAT's day over
// both (after a run died between keeping its day and emptying the database, both hold it).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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
  // Of its first caller record: in TALLYDAY.HST, or in the copy StoredDays keeps of the others.
  std::uint64_t offset = 0;
  std::size_t callers = 0;
};

struct StoredDays {
  std::vector<StoredDay> days;  // of the period, oldest first, one per date, each with a caller
  // Each piece of either file that is no whole day, in words, after the file's path: those met
  // after the last day before the period, to the end of the file.
  std::vector<std::string> damage;
  // The first and the last day the files hold: of the first and last days of either file and the
  // day of TALLYDAY.DAT. Nothing when they hold none.
  std::optional<int> firstHeld;
  std::optional<int> lastHeld;

  // What the days are read from.
  std::string database;  // TALLYDAY.DAT's bytes
  std::string waiting;   // the caller records of TALLYDAY.HSP's days of the period
  std::string historyPath;
  std::unique_ptr<platform::File> history;  // TALLYDAY.HST, open until the report ends
  std::unique_ptr<HistoryBytes> historyBytes;
};

// The days from `firstDay` to `lastDay` (day numbers). Sets `currentPath` before each open and
// each read, so that a failure can name the file.
StoredDays ReadStoredDays(platform::Files& files, const std::string& homeDir, int firstDay,
                          int lastDay, std::string& currentPath);

// The newest days, until their callers number `callers` or the files hold no more: TALLYDAY.DAT's
// day, then TALLYDAY.HSP's and then TALLYDAY.HST's days, each file read from its end back a window
// at a time (each from a place that every reading of the file passes), so that a long history
// costs what a short one does. A date met already is skipped, as the later place's. The damage
// named is each file's from the oldest day taken to its end, or all of it when the file was read
// to its start. The days come oldest first, as ReadStoredDays gives them; `firstHeld` and
// `lastHeld` are not looked for.
StoredDays ReadNewestDays(platform::Files& files, const std::string& homeDir, std::size_t callers,
                          std::string& currentPath);

// The caller records of `day`, 65 bytes each, read from TALLYDAY.HST when they are there: valid
// until the next call. Fewer, but whole, where another program cut the file short meanwhile.
std::string_view DayRecords(StoredDays& stored, const StoredDay& day, std::string& currentPath);
std::vector<CallerRecord> DayCallers(StoredDays& stored, const StoredDay& day,
                                     std::string& currentPath);

// The day of `dayNumber`, or null.
const StoredDay* FindDay(const StoredDays& stored, int dayNumber);

}  // namespace tally
