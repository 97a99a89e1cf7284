#include "platform/read_any.h"

namespace tally::platform {

// Windows names no pipe or device that a sysop would show: every name is a file with a size.
std::string ReadAnyFile(Files& files, const std::string& path) {
  return ReadWhole(*files.Open(path, OpenMode::ReadShared));
}

}  // namespace tally::platform
