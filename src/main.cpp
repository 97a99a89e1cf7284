// The program: runs once on the real clock, console and files with the command-line tail.

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "run/run.h"

int main(int argc, char** argv) {
  tally::platform::PrepareProcess();
  tally::platform::SystemClock clock;
  tally::platform::SystemFiles files;
  auto console = tally::platform::OpenSystemConsole();
  tally::Platform platform{clock, *console, files};
  return tally::Run(tally::platform::CommandLineTail(argc, argv), platform);
}
