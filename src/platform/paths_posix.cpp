#include "platform/paths.h"

namespace tally::platform {

std::string HomeFile(std::string_view home, std::string_view name) {
  std::string path(home);
  path += '/';
  path += name;
  return path;
}

bool CommandLineIsUpperCased() {
  return false;
}

}  // namespace tally::platform
