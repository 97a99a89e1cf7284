// The merge of one session into any TALLYDAY.DAT: afterwards the file is whole records behind
// today's header, only the caller's record changed (added 1 call, or nothing when the call was
// counted already), names stay unique when they were, the file stays locked and open for the
// bulletin, the run holds the file's bytes as they are now (today's callers read from the file are
// its records), and the bulletin made from those is the one read from the file and passes its
// checks. An overflow (6) leaves the file
// as it was, or empty when it was of another day; a session not of today leaves it untouched, read
// under the lock (unless another day's call found no file), and says whether it holds today's
// callers, as a reading of today's callers from it finds.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "common/number_text.h"
#include "common/session_record.h"
#include "common/upper_case.h"
#include "daily/bulletin.h"
#include "daily/caller_record.h"
#include "daily/daily_database.h"
#include "fuzz_support.h"
#include "platform/failure.h"

namespace {

using tally::CallerRecord;
using tally::kRecordSize;

// A number for a session's count: small ones mostly, and the edges of 16 bits.
int Count(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0: return input.ConsumeIntegralInRange(0, 3);
    case 1: return input.ConsumeIntegralInRange(-40000, 40000);
    default: return input.ConsumeIntegral<std::int16_t>();
  }
}

double Minutes(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0: return input.ConsumeIntegralInRange(0, 120);
    case 1: return input.ConsumeIntegralInRange(-70000, 70000) / 2.0;  // halves round to even
    case 2: return input.ConsumeFloatingPoint<double>();
    default: return 32767.5;
  }
}

// The existing file: raw bytes, or today's header followed by raw bytes or by records, some of
// them the session's caller in another case.
std::string ExistingFile(FuzzedDataProvider& input, const tally::platform::LocalTime& today,
                         const std::string& name) {
  const std::string header = tally::EncodeCallerRecord(tally::DateHeader(today));
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0: return input.ConsumeRandomLengthString(4000);
    case 1: return header + input.ConsumeRandomLengthString(4000);
    default: break;
  }
  std::string file = header;
  const int records = input.ConsumeIntegralInRange(0, 12);
  for (int i = 0; i < records; ++i) {
    std::string bytes = input.ConsumeBytesAsString(kRecordSize);
    bytes.resize(kRecordSize, ' ');
    CallerRecord record = tally::DecodeCallerRecord(bytes);
    if (input.ConsumeBool()) record.name = input.ConsumeBool() ? name : tally::UpperCase(name);
    file += tally::EncodeCallerRecord(record);
  }
  if (input.ConsumeBool()) file += input.ConsumeBytesAsString(kRecordSize - 1);  // a partial one
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  tally::fuzz::MemoryRun run;
  tally::RunState& state = run.state;
  tally::SessionRecord& session = state.session;
  session.name = input.ConsumeRandomLengthString(30);
  session.from = input.ConsumeRandomLengthString(30);
  session.timeOfCall = input.ConsumeRandomLengthString(6);
  session.baud = input.ConsumeIntegral<std::int32_t>();
  session.minutes = Minutes(input);
  session.messages = Count(input);
  session.uploads = Count(input);
  session.downloads = Count(input);
  session.carrierDropped = input.ConsumeBool();
  session.newUser = input.ConsumeBool();
  session.sessionFound = input.ConsumeBool();
  session.notToday = input.ConsumeBool();
  tally::FinishSessionRecord(session);
  const bool exists = input.ConsumeIntegralInRange(0, 7) != 0;
  const std::string before = exists ? ExistingFile(input, state.today, session.name) : "";
  const std::string path = run.Home("TALLYDAY.DAT");
  if (exists) run.files.Put(path, before);

  const std::string header = tally::EncodeCallerRecord(tally::DateHeader(state.today));
  // A short header reads zero-filled: its date can still be today's.
  const bool ofToday = before.size() > 10 && before.compare(1, 10, header, 1, 10) == 0;
  try {
    // The steps of a run whose own call is the only one: no log to find earlier calls in.
    state.boardFile.reset();
    if (tally::HasSessionOfToday(state.session)) {
      tally::OpenDailyDatabase(state);
      const tally::DatedSession own{state.session, tally::CallDay::Today};
      tally::MergeDailyDatabase(state, {}, &own, nullptr);
    } else {
      tally::ReadDailyDatabase(state);
      tally::ShowNothingToMerge(state);
    }
  } catch (const tally::platform::Failure& failure) {
    tally::fuzz::ExpectCode(failure.code(), {tally::platform::kOverflow});
    FUZZ_CHECK(run.files.Get(path) == (ofToday ? before : ""));
    return 0;
  }
  if (!tally::HasSessionOfToday(session)) {
    // Nothing to merge: the file is read under the lock and held for the bulletin, and nothing is
    // written to it; a missing one is made empty, unless the newest call was of another day.
    const bool opened = exists || !session.notToday;
    FUZZ_CHECK(run.files.Get(path) == (opened ? std::optional<std::string>(before) : std::nullopt));
    FUZZ_CHECK((state.database != nullptr) == opened);
    FUZZ_CHECK(state.databaseBytes == (opened ? std::optional<std::string>(before) : std::nullopt));
    // The status line tells whether the file holds callers of today: a whole record behind
    // today's header.
    const bool callersOfToday = ofToday && before.size() >= 2 * kRecordSize;
    FUZZ_CHECK(run.screen.Text(9, 6) ==
               (callersOfToday ? " No new Call to add Today..." : " No one has Called Today..."));
    // And so does a reading of today's callers from the file held.
    if (opened) {
      const auto todays = tally::ReadCallersOfDay(*state.database, state.today);
      FUZZ_CHECK(todays.has_value() == callersOfToday);
      if (todays) FUZZ_CHECK(*todays == tally::fuzz::DecodeCallers(before));
    }
    return 0;
  }
  FUZZ_CHECK(state.database != nullptr);
  const std::string after = *run.files.Get(path);
  tally::fuzz::CheckDatabaseShape(after, state.today);

  // Only the caller's record differs from what the merge started from.
  const std::string base = ofToday ? before : "";
  const std::vector<CallerRecord> old = tally::fuzz::DecodeCallers(base);
  const std::vector<CallerRecord> now = tally::fuzz::DecodeCallers(after);
  FUZZ_CHECK(now.size() == old.size() || now.size() == old.size() + 1);
  std::size_t changed = now.size();
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (i < old.size() && tally::EncodeCallerRecord(now[i]) == tally::EncodeCallerRecord(old[i])) {
      continue;
    }
    FUZZ_CHECK(changed == now.size());
    changed = i;
  }
  if (changed < now.size()) {
    const CallerRecord& record = now[changed];
    FUZZ_CHECK(tally::UpperCase(record.name) == session.nameKey);
    FUZZ_CHECK(record.timeOfCall == tally::FitText(session.timeOfCall, tally::kTimeWidth));
    FUZZ_CHECK(record.from == tally::FitText(session.from, tally::kFromWidth));
    FUZZ_CHECK(record.baud == session.baud);
    if (changed < old.size()) {
      FUZZ_CHECK(record.name == old[changed].name);
      FUZZ_CHECK(record.calls == old[changed].calls + 1);
    } else if (base.size() % kRecordSize == 0) {
      // A new caller; a partial record at the end, when it matches, is merged into instead.
      FUZZ_CHECK(record.name == tally::FitText(session.name, tally::kNameWidth));
      FUZZ_CHECK(record.calls == 1);
      FUZZ_CHECK(record.minutes == tally::RoundToInt16(session.minutes));
    }
  } else {
    FUZZ_CHECK(now.size() == old.size());  // counted already: the caller is there
  }
  if (tally::fuzz::NamesAreUnique(old)) FUZZ_CHECK(tally::fuzz::NamesAreUnique(now));

  // The run holds the bytes the file has now, and the bulletin made from them is the one that
  // reading the file through the lock this run still holds would give.
  FUZZ_CHECK(state.databaseBytes && *state.databaseBytes == after);
  const std::vector<CallerRecord> callers = tally::ReadCallers(*state.database);
  FUZZ_CHECK(callers.size() == now.size());
  FUZZ_CHECK(tally::ReadCallersOfDay(*state.database, state.today) ==
             (now.empty() ? std::nullopt : std::optional(now)));
  const tally::Config config = tally::fuzz::BulletinConfig(input.ConsumeBool(), "Title", "");
  const tally::TimeMode timeMode =
      input.ConsumeBool() ? tally::TimeMode::TimeOfCall : tally::TimeMode::Baud;
  const std::string bulletin =
      tally::BuildBulletin(config, timeMode, "Tuesday, December 22nd, 2026", callers);
  tally::fuzz::CheckBulletin(bulletin, config, timeMode, callers);
  FUZZ_CHECK(tally::BuildBulletinFromRecords(config, timeMode, "Tuesday, December 22nd, 2026",
                                             tally::CallerRecordsOf(*state.databaseBytes)) ==
             bulletin);
  return 0;
}
