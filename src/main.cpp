// The program: runs once on the real clock, console and files with the command-line tail, or
// checks a board's set-up for that tail after --check. The environment says only what a failed run
// exits with (TALLYDAY_EXIT_STATUS); the run never reads it.

#include <cstdlib>
#include <string>
#include <vector>

#include "common/version.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/screen_output.h"
#include "platform/terminal.h"
#include "run/check.h"
#include "run/run.h"

int main(int argc, char** argv) {
  tally::platform::PrepareProcess();
  if (tally::AsksForVersion(std::vector<std::string>(argv + 1, argv + argc))) {
    // One line with LF alone, as the other programs write it.
    tally::platform::PrepareStandardOutput();
    const auto out = tally::platform::StandardOutput();
    out->Write(tally::VersionLine("tallyday"));
    out->Flush();
    return 0;
  }
  tally::platform::SystemClock clock;
  tally::platform::SystemFiles files;
  const std::string tail = tally::platform::CommandLineTail(argc, argv);
  if (const auto checked = tally::CheckTail(tail)) {
    auto lines = tally::platform::OpenSystemConsole(tally::platform::ConsoleKind::Lines);
    tally::Platform platform{clock, *lines, files};
    return tally::RunCheck(*checked, platform);
  }
  auto console = tally::platform::OpenSystemConsole();
  // Run by hand once, so a failure tells the sysop by its status too.
  if (const auto counted = tally::CountTodayTail(tail)) {
    tally::Platform platform{clock, *console, files, tally::FailureExit::ErrorCode};
    return tally::Run(*counted, platform, tally::RunMode::CountToday);
  }
  tally::Platform platform{clock, *console, files,
                           tally::FailureExitFor(std::getenv("TALLYDAY_EXIT_STATUS"))};
  return tally::Run(tail, platform);
}
