// tallyday-report: the bulletins and the JSON document of the days TallyDay keeps, on the real
// clock and files; everything else is in src/report.

#include <iostream>
#include <string>
#include <vector>

#include "common/version.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "report/report.h"

int main(int argc, char** argv) {
  tally::platform::PrepareProcess();
  tally::platform::PrepareStandardOutput();
  tally::platform::SystemFiles files;
  tally::platform::SystemClock clock;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (tally::AsksForVersion(args)) {
    std::cout << tally::VersionLine("tallyday-report");
    return 0;
  }
  return tally::RunReport(args, files, clock, {std::cout, std::cerr});
}
