#include "platform/files.h"

namespace tally::platform {

std::string ReadStart(File& file, std::size_t size) {
  std::string bytes(size, '\0');
  bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace tally::platform
