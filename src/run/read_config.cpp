#include "run/read_config.h"

#include <cstdint>
#include <string>

#include "platform/paths.h"

namespace tally {

Config ReadConfig(RunState& state) {
  auto file =
      state.Open(platform::HomeFile(state.homeDir, "TALLYDAY.CFG"), platform::OpenMode::ReadShared);
  // Only the first fifteen lines matter, however long the file: read until they are complete.
  std::string bytes;
  char block[4096];
  int lineEnds = 0;
  for (;;) {
    const std::size_t got =
        file->ReadAt(static_cast<std::int64_t>(bytes.size()), block, sizeof block);
    for (std::size_t i = 0; i < got; ++i) {
      const char c = block[i];
      const char before = i > 0 ? block[i - 1] : (bytes.empty() ? '\0' : bytes.back());
      if (c == '\r' || (c == '\n' && before != '\r')) ++lineEnds;
    }
    bytes.append(block, got);
    if (got < sizeof block || lineEnds >= 15) break;
  }
  return ParseConfig(bytes);
}

}  // namespace tally
