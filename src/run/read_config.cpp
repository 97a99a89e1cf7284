#include "run/read_config.h"

#include <string>
#include <string_view>

#include "platform/paths.h"

namespace tally {

namespace {

// Fifteen lines of a title, two paths and colour codes fit in it many times over.
constexpr std::size_t kPrefixSize = std::size_t{64} * 1024;

// Line ends: CR LF, a lone CR and a lone LF each count once.
int LineEnds(std::string_view bytes) {
  int ends = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))) ++ends;
  }
  return ends;
}

}  // namespace

Config ReadConfig(RunState& state) {
  return ParseConfig(ReadConfigBytes(state));
}

std::string ReadConfigBytes(RunState& state) {
  auto file =
      state.Open(platform::HomeFile(state.homeDir, "TALLYDAY.CFG"), platform::OpenMode::ReadShared);
  std::string bytes = platform::ReadStart(*file, kPrefixSize);
  // Only the first fifteen lines matter: the rest of a longer file is read only when they do not
  // all end within the prefix.
  if (bytes.size() == kPrefixSize && LineEnds(bytes) < static_cast<int>(kConfigLines)) {
    bytes = platform::ReadStart(*file, static_cast<std::size_t>(file->Size()));
  }
  return bytes;
}

}  // namespace tally
