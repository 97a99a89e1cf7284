#include "daily/daily_database.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "common/number_text.h"
#include "common/status_screen.h"
#include "common/upper_case.h"
#include "daily/history.h"
#include "platform/paths.h"

namespace tally {

namespace {

// One read takes this many records; a day's file is a few hundred kilobytes at most.
constexpr std::size_t kBlockRecords = 1024;

std::int64_t RecordOffset(std::int64_t number) {
  return (number - 1) * static_cast<std::int64_t>(kRecordSize);
}

struct Found {
  std::int64_t number = 0;             // the caller's record, or where a new one goes
  std::optional<CallerRecord> stored;  // empty when the name is not in the file
};

// Scans records 2, 3, ... for `nameKey`. The first short read ends the scan, but its bytes,
// zero-filled, are compared too, so a partial record left at the end can match; either way a
// new caller overwrites it.
Found FindCaller(platform::File& file, const std::string& nameKey) {
  std::string block(kBlockRecords * kRecordSize, '\0');
  for (std::int64_t first = 2;; first += kBlockRecords) {
    const std::size_t got = file.ReadAt(RecordOffset(first), block.data(), block.size());
    const std::size_t whole = got / kRecordSize;
    const bool last = got < block.size();
    if (last) std::fill(block.begin() + static_cast<std::ptrdiff_t>(got), block.end(), '\0');
    for (std::size_t i = 0; i < whole + (last ? 1 : 0); ++i) {
      const std::string_view bytes(block.data() + i * kRecordSize, kRecordSize);
      if (UpperCase(bytes.substr(kNameOffset, kNameWidth)) == nameKey) {
        return {first + static_cast<std::int64_t>(i), DecodeCallerRecord(bytes)};
      }
    }
    if (last) return {first + static_cast<std::int64_t>(whole), std::nullopt};
  }
}

// Whether record 1 of `file` carries the date of `today`. A missing or short header reads as zeros,
// which carry no date.
bool IsOfDay(platform::File& file, const platform::LocalTime& today) {
  std::string header(kRecordSize, '\0');
  file.ReadAt(0, header.data(), header.size());
  return header.compare(kHeaderDateOffset, kHeaderDateWidth, platform::FormatDate(today)) == 0;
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

}  // namespace

void UpdateDailyDatabase(RunState& state) {
  state.boardFile.reset();
  if (!HasSessionOfToday(state.session)) {
    ShowStatus(state.screen, " No one has Called Today...");
    return;
  }
  ShowStatus(state.screen, " Reading TallyDay DataBase...");
  auto file =
      state.Open(platform::HomeFile(state.homeDir, "TALLYDAY.DAT"), platform::OpenMode::Records);
  // Held until the bulletin is in place, so nodes that finish at the same moment take turns.
  file->Lock();

  // Emptied in place rather than deleted, so the lock this run holds stays valid.
  if (!IsOfDay(*file, state.today)) {
    KeepFinishedDay(state, *file);
    file->Truncate(0);
  }

  ShowStatus(state.screen, " Searching/Adding UserInfo to the DataBase...");
  const Found found = FindCaller(*file, state.session.nameKey);
  if (const auto record = Merged(found.stored, state.session)) {
    file->WriteAt(RecordOffset(found.number), EncodeCallerRecord(*record));
  }
  file->WriteAt(0, EncodeCallerRecord(DateHeader(state.today)));
  // A partial record at the end of a damaged file is no caller: a new caller overwrites it, and
  // when the caller stood before it, it is cut off, so the file is whole records again.
  const std::int64_t size = file->Size();
  const auto record = static_cast<std::int64_t>(kRecordSize);
  if (size % record != 0) file->Truncate(size - size % record);
  file->Flush();
  state.database = std::move(file);
}

std::vector<CallerRecord> ReadCallers(platform::File& database) {
  std::vector<CallerRecord> callers;
  std::string block(kBlockRecords * kRecordSize, '\0');
  for (std::int64_t first = 2;; first += kBlockRecords) {
    const std::size_t got = database.ReadAt(RecordOffset(first), block.data(), block.size());
    for (std::size_t i = 0; i + kRecordSize <= got; i += kRecordSize) {
      callers.push_back(DecodeCallerRecord(std::string_view(block).substr(i, kRecordSize)));
    }
    if (got < block.size()) return callers;
  }
}

std::optional<std::vector<CallerRecord>> ReadCallersOfDay(platform::File& database,
                                                          const platform::LocalTime& today) {
  if (!IsOfDay(database, today)) return std::nullopt;
  std::vector<CallerRecord> callers = ReadCallers(database);
  if (callers.empty()) return std::nullopt;
  return callers;
}

}  // namespace tally
