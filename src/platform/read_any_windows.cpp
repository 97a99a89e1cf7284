#include "platform/read_any.h"

#include <limits>
#include <memory>

namespace tally::platform {

// Windows names no pipe or device that a sysop would show: every name is a file with a size.
std::string ReadAnyFile(Files& files, const std::string& path) {
  const std::unique_ptr<File> file = files.Open(path, OpenMode::ReadShared);
  return ReadStart(*file, std::numeric_limits<std::size_t>::max());
}

}  // namespace tally::platform
