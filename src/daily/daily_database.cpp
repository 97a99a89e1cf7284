#include "daily/daily_database.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/calendar.h"
#include "common/error_log.h"
#include "common/number_text.h"
#include "common/status_screen.h"
#include "common/upper_case.h"
#include "daily/history.h"
#include "daily/log_positions.h"
#include "platform/failure.h"
#include "platform/paths.h"

namespace tally {

namespace {

std::int64_t RecordOffset(std::int64_t number) {
  return (number - 1) * static_cast<std::int64_t>(kRecordSize);
}

struct Found {
  std::int64_t number = 0;             // the caller's record, or where a new one goes
  std::optional<CallerRecord> stored;  // empty when the name is not in the file
};

// The record after the last whole one of the file's bytes, zero-filled, compared with `nameKey`:
// a partial record left at the end can match. Either way a new caller overwrites it.
Found FindAfterWholeRecords(std::string_view file, std::string_view nameKey) {
  const std::string_view records = file.size() > kRecordSize ? file.substr(kRecordSize) : "";
  const std::size_t whole = records.size() / kRecordSize;
  std::string rest(records.substr(whole * kRecordSize));
  rest.resize(kRecordSize, '\0');
  const auto next = 2 + static_cast<std::int64_t>(whole);
  if (UpperCaseEquals(std::string_view(rest).substr(kNameOffset, kNameWidth), nameKey)) {
    return {next, DecodeCallerRecord(rest)};
  }
  return {next, std::nullopt};
}

// Writes `bytes` at `offset` of `held`, the run's copy of the file; past the end, the gap reads
// as zeros.
void Put(std::string& held, std::int64_t offset, std::string_view bytes) {
  const auto at = static_cast<std::size_t>(offset);
  if (held.size() < at + bytes.size()) held.resize(at + bytes.size(), '\0');
  held.replace(at, bytes.size(), bytes);
}

std::int16_t Sum(std::int16_t stored, double added) {
  return RoundToInt16(stored + added);
}

// The record after the merge, or empty when the session was counted already. Every conversion
// comes before anything is written, so an overflow leaves the file as it was.
std::optional<CallerRecord> Merged(const std::optional<CallerRecord>& stored,
                                   const SessionRecord& session) {
  if (!stored) {
    CallerRecord record;
    record.name = session.name;
    record.from = session.from;
    record.timeOfCall = session.timeOfCall;
    record.baud = session.baud;
    record.calls = 1;
    record.minutes = RoundToInt16(session.minutes);
    record.messages = RoundToInt16(session.messages);
    record.uploads = RoundToInt16(session.uploads);
    record.downloads = RoundToInt16(session.downloads);
    record.carrierDropped = session.carrierDropped ? 1 : 0;
    record.newUser = session.newUser ? 1 : 0;
    return record;
  }
  if (stored->timeOfCall == FitText(session.timeOfCall, kTimeWidth)) return std::nullopt;
  CallerRecord record = *stored;
  record.from = session.from;
  record.timeOfCall = session.timeOfCall;
  record.baud = session.baud;
  record.calls = Sum(record.calls, 1);
  record.minutes = Sum(record.minutes, session.minutes);
  record.messages = Sum(record.messages, session.messages);
  record.uploads = Sum(record.uploads, session.uploads);
  record.downloads = Sum(record.downloads, session.downloads);
  if (session.carrierDropped) record.carrierDropped = 1;
  if (session.newUser) record.newUser = 1;
  return record;
}

// A copy of the file's callers, with their record numbers by name, so that a merge of many calls
// (a gap of thousands) finds each caller in one look rather than a scan: the first whole record
// of each name, as a scan of records 2, 3, ... finds it.
class Callers {
 public:
  explicit Callers(std::string& bytes) : bytes_(bytes) {
    const std::string_view records = CallerRecordsOf(bytes_);
    for (std::size_t at = 0; at < records.size(); at += kRecordSize) {
      numbers_.emplace(UpperCase(records.substr(at + kNameOffset, kNameWidth)),
                       2 + static_cast<std::int64_t>(at / kRecordSize));
    }
  }

  // Merges `session`; false when it was counted already. An overflow throws before anything is
  // changed.
  bool Merge(const SessionRecord& session) {
    Found found;
    if (const auto known = numbers_.find(session.nameKey); known != numbers_.end()) {
      const auto at = static_cast<std::size_t>(RecordOffset(known->second));
      found = {known->second, DecodeCallerRecord(std::string_view(bytes_).substr(at, kRecordSize))};
    } else {
      found = FindAfterWholeRecords(bytes_, session.nameKey);
    }
    const std::optional<CallerRecord> record = Merged(found.stored, session);
    if (!record) return false;
    Put(bytes_, RecordOffset(found.number), EncodeCallerRecord(*record));
    numbers_.emplace(session.nameKey, found.number);
    return true;
  }

 private:
  std::string& bytes_;
  std::unordered_map<std::string, std::int64_t> numbers_;
};

// Where `now` stops agreeing with `was`, to the end of its record: what a write from the start of
// the file must cover to make the one into the other (but for a cut, which `now` being shorter
// says).
std::size_t ChangedEnd(std::string_view now, std::string_view was) {
  if (now.size() > was.size()) return now.size();
  std::size_t end = now.size();
  while (end > 0 && now[end - 1] == was[end - 1]) --end;
  return std::min(now.size(), (end + kRecordSize - 1) / kRecordSize * kRecordSize);
}

// Where `now` starts to differ from `was`, from the start of that record; now.size() when it does
// not (`now` may still be shorter: a cut).
std::size_t ChangedBegin(std::string_view now, std::string_view was) {
  std::size_t begin = 0;
  while (begin < now.size() && begin < was.size() && now[begin] == was[begin]) ++begin;
  if (begin == now.size()) return begin;
  return begin / kRecordSize * kRecordSize;
}

std::string EarlierCallsLine(int count) {
  return " Counting " + std::to_string(count) + " earlier Call" + (count == 1 ? "" : "s") +
         " from the CallerLog...";
}

// The finished day's bytes as the history keeps them. A header that is no date would keep nothing:
// with a history, its callers are kept as the day before today's, the last day they can be of once
// a call of today finds them, and the run says so.
std::string FinishedDay(RunState& state, std::string day) {
  if (day.size() < kRecordSize ||
      ParseDatabaseDate(day.substr(kHeaderDateOffset, kHeaderDateWidth)) ||
      CallerRecordsOf(day).empty() ||
      state.platform.files.Look(platform::HomeFile(state.homeDir, kHistoryName)).kind ==
          platform::EntryKind::Missing) {
    return day;
  }
  const std::string dated = platform::FormatDate(DayBefore(state.today));
  const std::size_t callers = CallerRecordsOf(day).size() / kRecordSize;
  ReportFault(state, " TallyDay DataBase without a Date: its Callers kept as " + dated + "...",
              platform::kBadRecordLength,
              platform::HomeFile(state.homeDir, "TALLYDAY.DAT") +
                  ": its header holds no date; its " + std::to_string(callers) + " caller" +
                  (callers == 1 ? "" : "s") + " kept in the history as " + dated);
  day.replace(0, kRecordSize, EncodeCallerRecord(DateHeader(DayBefore(state.today))));
  return day;
}

}  // namespace

// A run with nothing to merge (a caller who hung up at the login prompt, a block cut off, a newest
// call of another day, a repeated run) still lists the day's callers: the file is read under the
// lock, as a merge reads it, and held until the bulletin is in place. When the newest call is of
// another day the file is only read: a missing one is not made.
void ReadDailyDatabase(RunState& state, bool excluded) {
  const auto mode = state.session.notToday || excluded ? platform::OpenMode::ExistingRecords
                                                       : platform::OpenMode::Records;
  auto file = state.Open(platform::HomeFile(state.homeDir, "TALLYDAY.DAT"), mode);
  if (!file) return;
  file->Lock();
  state.databaseBytes = ReadDatabase(*file);
  state.database = std::move(file);
}

void ShowNothingToMerge(RunState& state) {
  const bool callersOfToday =
      state.databaseBytes && CallerRecordsOfDay(*state.databaseBytes, state.today).has_value();
  ShowStatus(state.screen,
             callersOfToday ? " No new Call to add Today..." : " No one has Called Today...");
}

void OpenDailyDatabase(RunState& state) {
  ShowStatus(state.screen, " Reading TallyDay DataBase...");
  auto file =
      state.Open(platform::HomeFile(state.homeDir, "TALLYDAY.DAT"), platform::OpenMode::Records);
  // Held until the bulletin is in place, so nodes that finish at the same moment take turns.
  file->Lock();
  // Read once: the merge and then the bulletin work on this copy.
  state.databaseBytes = ReadDatabase(*file);
  state.database = std::move(file);
}

MergePlan PlanMerge(std::string found, const platform::LocalTime& today,
                    std::span<const DatedSession> earlier, const DatedSession* own,
                    const PositionUpdate* positions) {
  MergePlan plan;
  const bool ofToday = IsOfDay(found, today);
  const std::optional<platform::LocalTime> earlierDay = EarlierDayOf(found, today);
  // The run's own call counts, unless a run that read the log later has counted it.
  if (positions && positions->lastCounted) own = nullptr;
  const auto ofTodayCall = [](const DatedSession& call) { return call.day == CallDay::Today; };
  // The file is emptied for a new day only by a call of today; the calls of its own day go into
  // it first.
  plan.newDay =
      !found.empty() && !ofToday &&
      (std::any_of(earlier.begin(), earlier.end(), ofTodayCall) || (own && ofTodayCall(*own)));

  // `day` is the file's own day, `bytes` what the file will hold.
  std::string day = ofToday || !earlierDay ? std::string() : found;
  std::string bytes = plan.newDay ? std::string() : found;
  Callers callers(bytes);
  Callers callersOfItsDay(day);
  const auto into = [&](const DatedSession& call) -> Callers& {
    return call.day == CallDay::Today || !plan.newDay ? callers : callersOfItsDay;
  };
  for (const DatedSession& call : earlier) {
    // A call whose totals would overflow was not counted by its own run either; the calls after
    // it are.
    try {
      if (into(call).Merge(call.session)) ++plan.counted;
    } catch (const platform::Failure& failure) {
      if (failure.code() != platform::kOverflow) throw;
    }
  }
  // The call that has just ended fails the run when it overflows, where it always has.
  try {
    if (own) into(*own).Merge(own->session);
  } catch (const platform::Failure& failure) {
    if (failure.code() != platform::kOverflow) throw;
    plan.overflow = failure.code();
  }
  // A file of an earlier day that takes only calls of its own day keeps its date.
  const bool keepsItsDay = !plan.newDay && !ofToday && earlierDay && !found.empty();
  Put(bytes, 0, EncodeCallerRecord(DateHeader(keepsItsDay ? *earlierDay : today)));
  // A partial record at the end of a damaged file is no caller: a new caller overwrites it, and
  // when the caller stood before it, it is cut off, so the file is whole records again.
  bytes.resize(bytes.size() - bytes.size() % kRecordSize);
  if (plan.newDay) {
    if (earlierDay) {
      Put(day, 0, EncodeCallerRecord(DateHeader(*earlierDay)));
      day.resize(day.size() - day.size() % kRecordSize);
      plan.finishedDay = std::move(day);
    } else {
      plan.finishedDay = found;
    }
  }

  // What the write changes: the records from the first that changes to the last, and the size.
  const std::string_view base = plan.newDay ? std::string_view() : std::string_view(found);
  plan.begin = ChangedBegin(bytes, base);
  plan.end = ChangedEnd(bytes, base);
  plan.cut = bytes.size() < base.size();

  if (positions) {
    PositionFile update{.databaseAfter = DatabaseFingerprint(bytes),
                        .databaseBefore = DatabaseFingerprint(found),
                        .logs = positions->logs,
                        .moved = positions->moved,
                        .was = positions->was};
    // The write's image, so that a cut that tears it (some of its sectors on disk, some not) is
    // redone by the next run rather than taken for a database changed by hand. On a new day the
    // file as found is what the write replaces: its emptying is not flushed on its own, and a cut
    // may leave it whole, empty, or written over.
    const std::size_t from = std::min(plan.begin, plan.end);
    const std::string_view replaced = found;
    if (plan.end - from <= kMostRedoBytes) {
      update.redo = RedoImage{
          .size = static_cast<std::int64_t>(bytes.size()),
          .offset = static_cast<std::int64_t>(from),
          .bytes = bytes.substr(from, plan.end - from),
          .sizeBefore = static_cast<std::int64_t>(replaced.size()),
          .before = std::string(replaced.substr(std::min(from, replaced.size()), plan.end - from))};
    }
    // Nothing to say when neither the file nor the log's position changes: the next run settles
    // the positions as it would have before.
    if (update.moved || update.databaseAfter != update.databaseBefore) {
      plan.positions = std::move(update);
      plan.slots = positions->slots;
    }
  }
  plan.found = std::move(found);
  plan.bytes = std::move(bytes);
  return plan;
}

void CommitMerge(RunState& state, MergePlan plan) {
  platform::File& file = *state.database;
  if (plan.positions) WritePositions(state, *plan.positions, plan.slots);
  // Emptied in place rather than deleted, so the lock this run holds stays valid. The emptying
  // reaches the disk with the day's first call: a cut that leaves the one without the other, or
  // the call over another day's callers, is redone from TALLYDAY.POS.
  if (plan.newDay) {
    KeepFinishedDay(state, FinishedDay(state, std::move(plan.finishedDay)));
    file.Truncate(0);
  }
  if (plan.counted > 0) ShowStatus(state.screen, EarlierCallsLine(plan.counted));
  ShowStatus(state.screen, " Searching/Adding UserInfo to the DataBase...");
  if (plan.overflow) platform::Fail(*plan.overflow);

  // One write of the records that change, from the first to the last; nothing at all, not even a
  // flush, when none does (a run repeated for a call counted already).
  if (plan.begin < plan.end || plan.cut) {
    if (plan.begin < plan.end) {
      file.WriteAt(static_cast<std::int64_t>(plan.begin),
                   std::string_view(plan.bytes).substr(plan.begin, plan.end - plan.begin));
    }
    if (plan.cut) file.Truncate(static_cast<std::int64_t>(plan.bytes.size()));
    file.Flush();
    // A file no call has been written to may be new, made by this run or by another that has not
    // written it: its name reaches the disk only when its folder is flushed, after the first call.
    if (plan.found.empty()) state.platform.files.FlushFolder(state.homeDir);
  }
  state.databaseBytes = std::move(plan.bytes);
}

void MergeDailyDatabase(RunState& state, std::span<const DatedSession> earlier,
                        const DatedSession* own, const PositionUpdate* positions) {
  std::string found = std::move(*state.databaseBytes);
  state.databaseBytes.reset();
  CommitMerge(state, PlanMerge(std::move(found), state.today, earlier, own, positions));
}

std::string ReadDatabase(platform::File& database) {
  return platform::ReadWhole(database);
}

std::optional<platform::LocalTime> EarlierDayOf(std::string_view database,
                                                const platform::LocalTime& today) {
  if (database.size() < kRecordSize) return std::nullopt;
  const auto day = ParseDatabaseDate(database.substr(kHeaderDateOffset, kHeaderDateWidth));
  if (!day || DayNumber(*day) >= DayNumber(today)) return std::nullopt;
  return day;
}

bool IsOfDay(std::string_view database, const platform::LocalTime& today) {
  return database.size() >= kHeaderDateOffset + kHeaderDateWidth &&
         database.substr(kHeaderDateOffset, kHeaderDateWidth) == platform::FormatDate(today);
}

std::string_view CallerRecordsOf(std::string_view database) {
  if (database.size() <= kRecordSize) return {};
  const std::string_view records = database.substr(kRecordSize);
  return records.substr(0, records.size() - records.size() % kRecordSize);
}

std::optional<std::string_view> CallerRecordsOfDay(std::string_view database,
                                                   const platform::LocalTime& today) {
  if (!IsOfDay(database, today)) return std::nullopt;
  const std::string_view records = CallerRecordsOf(database);
  if (records.empty()) return std::nullopt;
  return records;
}

std::vector<CallerRecord> DecodeCallerRecords(std::string_view records) {
  std::vector<CallerRecord> callers;
  callers.reserve(records.size() / kRecordSize);
  for (std::size_t at = 0; records.size() - at >= kRecordSize; at += kRecordSize) {
    callers.push_back(DecodeCallerRecord(records.substr(at, kRecordSize)));
  }
  return callers;
}

std::vector<CallerRecord> ReadCallers(platform::File& database) {
  return DecodeCallerRecords(CallerRecordsOf(ReadDatabase(database)));
}

std::optional<std::vector<CallerRecord>> ReadCallersOfDay(platform::File& database,
                                                          const platform::LocalTime& today) {
  const std::string bytes = ReadDatabase(database);
  const auto records = CallerRecordsOfDay(bytes, today);
  if (!records) return std::nullopt;
  return DecodeCallerRecords(*records);
}

}  // namespace tally
