#pragma once
// A run's state on a fresh folder, for the stages after the configuration: the clock at Dec22(),
// a ScreenModel, the real files (through a RecordingFiles, which counts the reads), the home
// directory, a caller log path and a user file path in the folder, and an empty TALLYDAY.USR.

#include <gtest/gtest.h>

#include <string_view>

#include "common/run_state.h"
#include "platform/files.h"
#include "support/failure_code.h"
#include "support/fixed_clock.h"
#include "support/recording_files.h"
#include "support/screen_model.h"
#include "support/temp_dir.h"

namespace tally::test {

class RunFixture : public ::testing::Test {
 protected:
  RunFixture();

  // Writes the caller log, the user file or TALLYDAY.USR.
  void WriteLog(std::string_view bytes) { dir_.Write("CALLER.LOG", bytes); }
  void WriteUsers(std::string_view bytes) { dir_.Write("USERS", bytes); }
  void WriteExclusion(std::string_view bytes) { dir_.Write("TALLYDAY.USR", bytes); }

  TempDir dir_;
  FixedClock clock_{Dec22()};
  ScreenModel screen_;
  platform::SystemFiles systemFiles_;
  RecordingFiles files_{systemFiles_};
  Platform platform_{clock_, screen_, files_};
  RunState state_{platform_};
};

}  // namespace tally::test
