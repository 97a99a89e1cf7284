#include "platform/paths.h"

#include <windows.h>

#include "platform/wide_paths_windows.h"

namespace tally::platform {

std::string HomeFile(std::string_view home, std::string_view name) {
  std::string path(home);
  path += '\\';
  path += name;
  return path;
}

bool CommandLineIsUpperCased() {
  return true;
}

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

// Only "C:\..." and "\\server\share\..." name the same file from every folder.
bool IsRelativePath(std::string_view path) {
  if (path.empty()) return false;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return false;
  return !(path.size() >= 3 && path[1] == ':' && IsSeparator(path[2]));
}

// Code page 437, as the run's paths are.
std::string CurrentFolder() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring wide(size, L'\0');
  wide.resize(GetCurrentDirectoryW(size, wide.data()));
  return NarrowPath(wide);
}

}  // namespace tally::platform
