/*
 * Checks the files a run writes: the day's database, the bulletin and the error log. Each check
 * asks the system whether the file could be written, made or replaced, and turns the answer into
 * findings without writing anything. CheckDatabase goes further and reads the file: it tests every
 * whole caller record for values no run writes, then compares the header's date with today to tell
 * what the next call will do with the day. It leaves the bytes it read in `state`.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/calendar.h"
#include "common/run_state.h"
#include "daily/caller_record.h"
#include "daily/daily_database.h"
#include "daily/history.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "run/check_rooms.h"
#include "run/findings.h"

namespace tally::check {

using platform::EntryKind;
using platform::ReplacementLook;

namespace {

// What a run does with a header that is no date, with a history kept and without.
constexpr std::string_view kHeaderNotADateWithHistory =
    "today's first call keeps the day's callers in the history (TALLYDAY.HST) as the day before "
    "that call's date, says so on its screen and in ERROR.LOG (code 59), and starts the day afresh";
constexpr std::string_view kHeaderNotADateWithoutHistory =
    "with no history (TALLYDAY.HST) kept, today's first call empties the day and its callers are "
    "lost; make an empty TALLYDAY.HST to keep them";

// `text` as a line of the console can show it: a byte below 32 as a dot.
std::string Printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    // The cast matters where char is signed: a byte of 128 or more would be negative, pass the
    // test and turn into a dot.
    if (static_cast<unsigned char>(c) < 32) c = '.';
  }
  return shown;
}

// A name without the blanks or zero bytes that fill it to its width.
std::string TrimmedEnd(std::string_view text) {
  std::string trimmed(text);
  // The length 2 is given because a zero byte would otherwise end the literal and only blanks
  // would be cut. Text that is all filler gives npos + 1, which is 0, so the whole string goes.
  trimmed.erase(trimmed.find_last_not_of(std::string_view(" \0", 2)) + 1);
  return trimmed;
}

// Whether a time of call is one a run writes: "1432 " from a PCBoard log, "14:32" from a Wildcat
// one.
bool IsTimeOfCall(std::string_view time) {
  const auto digit = [&](std::size_t at) { return time[at] >= '0' && time[at] <= '9'; };
  // The width is tested first, since `digit` and the lines below index the text without a check of
  // their own.
  if (time.size() != kTimeWidth || !digit(0) || !digit(1)) return false;
  // The third character decides the form. In "14:32" it is a colon and the minutes start at 3; in
  // "1432 " it is a digit, the minutes start at 2 and the fifth character must be a blank. "2400 "
  // has the right form but fails on the hour.
  const bool wildcat = time[2] == ':';
  const std::size_t minutes = wildcat ? 3 : 2;
  if (!digit(minutes) || !digit(minutes + 1) || (!wildcat && time[4] != ' ')) return false;
  const int hour = (time[0] - '0') * 10 + (time[1] - '0');
  const int minute = (time[minutes] - '0') * 10 + (time[minutes + 1] - '0');
  return hour < 24 && minute < 60;
}

// What is wrong with a caller record that no run writes; nothing for one a run could write.
std::vector<std::string> RecordFaults(std::string_view bytes) {
  const CallerRecordView record = ViewCallerRecord(bytes);
  std::vector<std::string> faults;
  // The order picks the most exact wording, since a name of zero bytes would also pass the test
  // for bytes below 32. A name that mixes blanks and zero bytes falls to that last test.
  if (record.name.find_first_not_of('\0') == std::string_view::npos) {
    faults.emplace_back("its name is zero bytes");
  } else if (record.name.find_first_not_of(' ') == std::string_view::npos) {
    faults.emplace_back("its name is blank");
  } else if (std::any_of(record.name.begin(), record.name.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 32; })) {
    faults.emplace_back("its name holds bytes below 32");
  }
  // These are signed 32-bit values, so damaged bytes can read as negative numbers. Zero is
  // accepted; only a value below it is a fault.
  const struct {
    const char* what;
    std::int32_t value;
  } counts[] = {
      {"speed", record.baud},
      {"calls", record.calls},
      {"minutes", record.minutes},
      {"messages", record.messages},
      {"uploads", record.uploads},
      {"downloads", record.downloads},
      {"carrier drops", record.carrierDropped},
      {"new-user mark", record.newUser},
  };
  for (const auto& count : counts) {
    if (count.value < 0) {
      faults.push_back("its " + std::string(count.what) + " " + std::to_string(count.value) +
                       " is negative");
    }
  }
  if (!IsTimeOfCall(record.timeOfCall)) {
    faults.push_back("its time of call " + Quoted(Printable(record.timeOfCall)) + " is not a time");
  }
  return faults;
}

// The caller records of TALLYDAY.DAT that no run writes, each by its number in the file (the
// header is record 1) and its name: the bulletin shows them as they stand.
void SayStrangeRecords(Findings& say, const std::string& path, std::string_view records) {
  // Keeps a badly damaged file from flooding the console: 25 strange records give 20 lines and one
  // more that counts the other 5.
  constexpr std::size_t kMostTold = 20;
  std::size_t told = 0;
  std::size_t more = 0;
  // The condition leaves out a last piece shorter than a record; CheckDatabase warns of that
  // separately.
  for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
    const std::vector<std::string> faults = RecordFaults(records.substr(at, kRecordSize));
    if (faults.empty()) continue;
    if (told == kMostTold) {
      ++more;
      continue;
    }
    ++told;
    // `records` starts after the header, which is record 1, so the caller at offset 0 is record 2.
    std::string text = "record " + std::to_string(at / kRecordSize + 2) + ", " +
                       Quoted(Printable(TrimmedEnd(records.substr(at + kNameOffset, kNameWidth)))) +
                       ", is not one the program writes: ";
    for (std::size_t i = 0; i < faults.size(); ++i) text += (i == 0 ? "" : "; ") + faults[i];
    say.Warn(path, text + ". The bulletin shows it as it stands, to every caller");
  }
  if (more > 0) {
    say.Warn(path, Count(more, "record", "records") +
                       " more that the program does not write, which the bulletin shows too");
  }
}

}  // namespace

void CheckDatabase(RunState& state, Findings& say) {
  const std::string path = platform::HomeFile(state.homeDir, "TALLYDAY.DAT");
  const platform::Entry entry = state.platform.files.Look(path);
  if (entry.kind == EntryKind::Missing) {
    // For a file that is not there, the write code tells whether it could be made.
    if (entry.writeCode != 0) {
      say.Error(path, "not there, and a run cannot make it: a run that counts a call " +
                          Fails(entry.writeCode, path) + WhatToDo(entry.writeCode));
    } else {
      say.Ok(path, "not there yet: the day's first call makes it");
    }
    return;
  }
  std::string bytes;
  try {
    bytes = ReadDatabase(*state.Open(path, platform::OpenMode::ReadShared));
  } catch (const platform::Failure& failure) {
    say.Error(path, RunFails(failure.code(), path) + WhatToDo(failure.code()));
    return;
  }
  // Kept before the tests below, so `state` has the bytes even when the file is too short for a
  // header or may not be written.
  state.databaseBytes = bytes;
  // No return here: what the file holds is still worth telling when this user may not write it.
  if (entry.writeCode != 0) {
    say.Error(path, "this user may not write it: a run that counts a call " +
                        Fails(entry.writeCode, path) + WhatToDo(entry.writeCode));
  }
  // Everything below reads the header, so a file shorter than one record has to stop here.
  if (bytes.size() < kRecordSize) {
    say.Ok(path, bytes.empty() ? "empty: the next call writes its header"
                               : "no whole header: the next call writes it anew");
    return;
  }
  // The division drops a part record at the end, and the header is not among the callers. A file
  // of the header, 3 records and 10 bytes counts 3 callers, with a rest of 10.
  const std::size_t callers = CallerRecordsOf(bytes).size() / kRecordSize;
  const std::size_t rest = bytes.size() % kRecordSize;
  if (rest != 0) {
    say.Warn(path, Count(rest, "byte", "bytes") + " at its end make no whole " +
                       std::to_string(kRecordSize) +
                       "-byte record: no caller's, and the next call writes over them");
  }
  SayStrangeRecords(say, path, CallerRecordsOf(bytes));
  const std::string day(std::string_view(bytes).substr(kHeaderDateOffset, kHeaderDateWidth));
  // The date is tested for being one at all before it is compared with today, since a header that
  // cannot be parsed has its own outcome, and that depends on whether a history file is there.
  if (!ParseDatabaseDate(day)) {
    const bool history =
        state.platform.files.Look(platform::HomeFile(state.homeDir, kHistoryName)).kind !=
        platform::EntryKind::Missing;
    say.Warn(path,
             "its header " + Quoted(Printable(day)) + " is not a date, " +
                 Count(callers, "caller", "callers") + ": " +
                 std::string(history ? kHeaderNotADateWithHistory : kHeaderNotADateWithoutHistory));
  } else if (IsOfDay(bytes, state.today)) {
    say.Ok(path, "today's, " + Count(callers, "caller", "callers"));
  } else {
    say.Ok(path, "the day " + Quoted(day) + ", " + Count(callers, "caller", "callers") +
                     ": today's first call empties it, after adding that day to the history when "
                     "one is kept");
  }
}

void CheckBulletin(RunState& state, Findings& say, std::string_view current) {
  const std::string& path = state.config.bulletinPath;
  // Has to come before the look at the file: with no path there is nothing to look at, and the
  // finding names the line of TALLYDAY.CFG instead.
  if (path.empty()) {
    say.Error("(line 3 of TALLYDAY.CFG)",
              "no bulletin path: " + RunFails(platform::kFileNotFound, path) +
                  ": write the bulletin's path on line 3");
    return;
  }
  SayIfRelative(say, path, current);
  const ReplacementLook look = state.platform.files.LookAtReplacement(path);
  // SayReplacementFault tells the fault itself and returns true, so the ways below are described
  // only for a bulletin that a run can write.
  if (SayReplacementFault(say, path, look, "a run ")) return;
  std::string how = look.exists ? "the bulletin" : "not there yet, a run makes it";
  if (look.link)
    how += ", a symbolic link to " + look.target + ": that file is replaced, and the link stays";
  // The way the run would write decides the finding: a rename into place is fine, a rewrite in
  // place is a warning because a killed run leaves part of a file, and a FIFO is a warning because
  // it needs a reader at that moment.
  switch (look.way) {
    case ReplacementLook::Way::Beside:
      say.Ok(path, how + "; each run writes the new one beside it and renames it into place");
      break;
    case ReplacementLook::Way::InPlace:
      say.Warn(path, how +
                         "; its folder takes no new file, so each run rewrites it in place, and "
                         "a run killed meanwhile leaves it cut short until the next run: let "
                         "this user make files in that folder");
      break;
    case ReplacementLook::Way::Through:
      if (look.fifo) {
        say.Warn(path,
                 "a FIFO: a run writes the bulletin through it, and while nothing reads it "
                 "a run fails at once with error " +
                     std::to_string(platform::kDiskNotReady) + " (" +
                     platform::ErrorMessage(platform::kDiskNotReady, path) + ")");
      } else {
        say.Ok(path, "a device: a run writes the bulletin through it, and never replaces it");
      }
      break;
  }
}

void CheckErrorLog(RunState& state, Findings& say) {
  const std::string path = platform::HomeFile(state.homeDir, "ERROR.LOG");
  const platform::Entry entry = state.platform.files.Look(path);
  // A warning and not an error, since a run goes on without this file. The write code is tested
  // first because it covers both a file that is there and one still to be made.
  if (entry.writeCode != 0) {
    say.Warn(path, "a run cannot write it (error " + std::to_string(entry.writeCode) +
                       "): a failure's record goes to standard error only");
  } else {
    say.Ok(path, entry.kind == EntryKind::Missing ? "not there: the first failure makes it"
                                                  : "each failure of a run is recorded here");
  }
}

}  // namespace tally::check
