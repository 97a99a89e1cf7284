#include "support/run_fixture.h"

namespace tally::test {

RunFixture::RunFixture() {
  state_.homeDir = dir_.path().string();
  state_.logPath = dir_.File("CALLER.LOG");
  state_.config.boardType = "PCBOARD";
  state_.config.userFilePath = dir_.File("USERS");
  WriteExclusion("");
}

}  // namespace tally::test
