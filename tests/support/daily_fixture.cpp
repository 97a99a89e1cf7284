#include "support/daily_fixture.h"

#include "common/calendar.h"
#include "daily/daily_database.h"

namespace tally::test {

std::string RecordBytes(const CallerRecord& record) {
  return EncodeCallerRecord(record);
}

std::string Records(const std::vector<CallerRecord>& callers) {
  std::string bytes;
  for (const CallerRecord& caller : callers) bytes += RecordBytes(caller);
  return bytes;
}

std::string HeaderBytes(std::string_view date) {
  return "\x1A" + std::string(date) + std::string(10 + 21 + 5, ' ') + std::string(4 + 14, '\0');
}

std::string HistoryHeaderBytes(std::string_view date, int callers) {
  std::string header = HeaderBytes(date);
  header[51] = static_cast<char>(callers & 0xFF);
  header[52] = static_cast<char>((callers >> 8) & 0xFF);
  return header;
}

std::string LongHistory(const platform::LocalTime& first, int days, int callers) {
  std::string history;
  history.reserve(static_cast<std::size_t>(days) * (1 + static_cast<std::size_t>(callers)) *
                  kRecordSize);
  const int firstDay = DayNumber(first);
  for (int day = firstDay; day < firstDay + days; ++day) {
    const platform::LocalTime date = DateOfDay(day);
    history += HistoryHeaderBytes(platform::FormatDate(date), callers);
    for (int caller = 0; caller < callers; ++caller) {
      history += RecordBytes({.name = "CALLER " + std::to_string(caller),
                              .from = "Dayton, OH",
                              .timeOfCall = "1200",
                              .baud = 14400,
                              .calls = static_cast<std::int16_t>(date.day),
                              .minutes = 3});
    }
  }
  return history;
}

DailyFixture::Run::Run(DailyFixture& fixture, const SessionRecord& session, platform::Files* files)
    : platform{fixture.clock_, fixture.screen_, files ? *files : fixture.files_}, state(platform) {
  state.homeDir = fixture.dir_.path().string();
  state.config = fixture.config_;
  state.timeMode = fixture.timeMode_;
  state.session = session;
}

DailyFixture::DailyFixture() {
  config_.title = "The Quiet Harbour BBS";
  config_.boardType = "PCBOARD";
  config_.bulletinPath = dir_.File("BULLETIN.TXT");
}

void MergeOwnCall(RunState& state) {
  state.boardFile.reset();
  if (!HasSessionOfToday(state.session)) {
    ReadDailyDatabase(state);
    ShowNothingToMerge(state);
    return;
  }
  OpenDailyDatabase(state);
  const DatedSession own{state.session, CallDay::Today};
  MergeDailyDatabase(state, {}, &own, nullptr);
}

void DailyFixture::Merge(const SessionRecord& session) {
  Run run(*this, session);
  MergeOwnCall(run.state);
}

}  // namespace tally::test
