#include "platform/read_any.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/error_codes.h"
#include "platform/failure.h"

namespace tally::platform {

namespace {

// Closes the descriptor it holds, however the read ends.
struct Descriptor {
  explicit Descriptor(int n) : number(n) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close(number); }
  int number;
};

// A pipe or a device: read(), which takes the bytes in the order they come, until it gives none.
std::string ReadInOrder(const std::string& path) {
  const int number = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (number < 0) Fail(ErrorCodeFromSystem(errno));
  const Descriptor descriptor(number);
  std::string bytes;
  char block[65536];
  for (;;) {
    const ssize_t count = read(descriptor.number, block, sizeof block);
    if (count < 0) {
      if (errno == EINTR) continue;
      Fail(ErrorCodeFromSystem(errno));
    }
    if (count == 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(count));
  }
}

}  // namespace

std::string ReadAnyFile(Files& files, const std::string& path) {
  std::string written = path;
  std::replace(written.begin(), written.end(), '\\', '/');
  struct stat info;
  if (!written.empty() && stat(written.c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
      !S_ISDIR(info.st_mode)) {
    return ReadInOrder(written);
  }
  return ReadWhole(*files.Open(path, OpenMode::ReadShared));
}

}  // namespace tally::platform
