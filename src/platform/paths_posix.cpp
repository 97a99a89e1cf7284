#include "platform/paths.h"

#include <unistd.h>

#include <cerrno>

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

// A backslash counts as a separator, as in every path the run opens.
bool IsRelativePath(std::string_view path) {
  return !path.empty() && path.front() != '/' && path.front() != '\\';
}

std::string CurrentFolder() {
  std::string folder(256, '\0');
  for (;;) {
    if (getcwd(folder.data(), folder.size()) != nullptr) {
      folder.resize(folder.find('\0'));
      return folder;
    }
    if (errno != ERANGE) return {};
    folder.resize(folder.size() * 2);
  }
}

}  // namespace tally::platform
