#pragma once
// A home folder for the daily database and the bulletin, and runs on it: each run is a fresh
// RunState on the same folder, clock, screen and files, as the next node's run would be; a run
// can be given other files (a RecordingFiles over the fixture's) to see what it did to them.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/run_state.h"
#include "daily/caller_record.h"
#include "daily/daily_database.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "support/fixed_clock.h"
#include "support/screen_model.h"
#include "support/temp_dir.h"

namespace tally::test {

// A record's 65 bytes and the date header's.
inline std::string RecordBytes(const CallerRecord& record) {
  return EncodeCallerRecord(record);
}
inline std::string HeaderBytes(std::string_view date) {  // "12-22-2026"
  return "\x1A" + std::string(date) + std::string(10 + 21 + 5, ' ') + std::string(4 + 14, '\0');
}

class DailyFixture : public ::testing::Test {
 protected:
  // One run's state; `files` defaults to the real ones.
  struct Run {
    Run(DailyFixture& fixture, const SessionRecord& session, platform::Files* files = nullptr)
        : platform{fixture.clock_, fixture.screen_, files ? *files : fixture.files_},
          state(platform) {
      state.homeDir = fixture.dir_.path().string();
      state.config = fixture.config_;
      state.timeMode = fixture.timeMode_;
      state.session = session;
    }
    Platform platform;
    RunState state;
  };

  DailyFixture() {
    config_.title = "The Quiet Harbour BBS";
    config_.boardType = "PCBOARD";
    config_.bulletinPath = dir_.File("BULLETIN.TXT");
  }

  std::string DatPath() const { return dir_.File("TALLYDAY.DAT"); }
  std::string Dat() const { return dir_.Read("TALLYDAY.DAT"); }
  // Merges `session` as one run does and releases the file.
  inline void Merge(const SessionRecord& session);

  TempDir dir_;
  FixedClock clock_{Dec22()};
  ScreenModel screen_;
  platform::SystemFiles files_{std::chrono::milliseconds(100)};
  Config config_;
  TimeMode timeMode_ = TimeMode::Baud;
};

// Implementation ---------------------------------------------------------------------------------

inline void DailyFixture::Merge(const SessionRecord& session) {
  Run run(*this, session);
  UpdateDailyDatabase(run.state);
}

}  // namespace tally::test
