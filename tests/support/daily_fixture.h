#pragma once
// A home folder for the daily database and the bulletin, and runs on it: each run is a fresh
// RunState on the same folder, clock, screen and files, as the next node's run would be; a run
// can be given other files (a RecordingFiles over the fixture's) to see what it did to them.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "common/run_state.h"
#include "common/session_record.h"
#include "daily/caller_record.h"
#include "platform/files.h"
#include "support/fixed_clock.h"
#include "support/screen_model.h"
#include "support/temp_dir.h"

namespace tally::test {

// A record's 65 bytes and the date header's.
std::string RecordBytes(const CallerRecord& record);
// The records of `callers`, one after another, as a day's part of TALLYDAY.DAT holds them.
std::string Records(const std::vector<CallerRecord>& callers);
std::string HeaderBytes(std::string_view date);  // "12-22-2026"
// The header of a day's block in TALLYDAY.HST: HeaderBytes(date) with `callers` in its calls field.
std::string HistoryHeaderBytes(std::string_view date, int callers);
// A long, well-formed TALLYDAY.HST: the `days` days from `first` on, each a block of `callers`
// callers (the same ones every day, their calls the day's number in the month), so that a reader
// of a few days looks at only a part of it.
std::string LongHistory(const platform::LocalTime& first, int days, int callers);

// The merge of a run's own call, without a log to find earlier calls in, through the steps a run
// takes: the board file closed, then the database opened and merged for a call of today, or read
// and the line of a run that merges nothing shown.
void MergeOwnCall(RunState& state);

class DailyFixture : public ::testing::Test {
 protected:
  // One run's state; `files` defaults to the real ones.
  struct Run {
    Run(DailyFixture& fixture, const SessionRecord& session, platform::Files* files = nullptr);
    Platform platform;
    RunState state;
  };

  DailyFixture();

  std::string DatPath() const { return dir_.File("TALLYDAY.DAT"); }
  std::string Dat() const { return dir_.Read("TALLYDAY.DAT"); }
  // Merges `session` as one run does and releases the file.
  void Merge(const SessionRecord& session);

  TempDir dir_;
  FixedClock clock_{Dec22()};
  ScreenModel screen_;
  platform::SystemFiles files_{std::chrono::milliseconds(100)};
  Config config_;
  TimeMode timeMode_ = TimeMode::Baud;
};

}  // namespace tally::test
