// tallyday-view: shows a bulletin or display file as the board would, on the real terminal and
// files; everything else is in src/view.

#include <iostream>
#include <string>
#include <vector>

#include "common/version.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "view/view.h"

int main(int argc, char** argv) {
  tally::platform::PrepareProcess();
  tally::platform::PrepareStandardOutput();
  tally::platform::PrepareStandardInput();
  tally::platform::SystemFiles files;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (tally::AsksForVersion(args)) {
    std::cout << tally::VersionLine("tallyday-view");
    return 0;
  }
  return tally::RunView(
      args, files, {std::cout, std::cerr, tally::platform::StandardOutputIsTerminal(), &std::cin});
}
