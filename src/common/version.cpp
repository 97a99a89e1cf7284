#include "common/version.h"

#include "common/upper_case.h"

namespace tally {

// TALLYDAY_VERSION is CMake's project version.
const std::string_view kVersion = TALLYDAY_VERSION;

bool AsksForVersion(const std::vector<std::string>& args) {
  return args.size() == 1 && UpperCaseEquals(args[0], "--VERSION");
}

std::string VersionLine(std::string_view program) {
  return std::string(program) + " " + std::string(kVersion) + "\n";
}

}  // namespace tally
