#include "common/config.h"

#include <array>

#include "common/upper_case.h"
#include "platform/failure.h"

namespace tally {

namespace {

// Reads one line from `pos`; CR LF, a lone CR and a lone LF each end it. A read that starts at
// the end of the text is past the end of the file.
std::string ReadLine(std::string_view bytes, std::size_t& pos) {
  if (pos >= bytes.size()) platform::Fail(platform::kInputPastEnd);
  std::string line;
  while (pos < bytes.size()) {
    const char c = bytes[pos++];
    if (c == '\r') {
      if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
      break;
    }
    if (c == '\n') break;
    if (c != '\0') line += c;
  }
  return line;
}

}  // namespace

Config ParseConfig(std::string_view bytes) {
  Config config;
  const std::array<std::string*, 15> fields = {
      &config.title,           &config.boardType,      &config.bulletinPath, &config.userFilePath,
      &config.titleColor,      &config.frameColor,     &config.nameColor,    &config.fromColor,
      &config.timeOrBaudColor, &config.callsColor,     &config.minutesColor, &config.messagesColor,
      &config.uploadsColor,    &config.downloadsColor, &config.statColor};
  std::size_t pos = 0;
  for (std::string* field : fields) *field = ReadLine(bytes, pos);
  return config;
}

bool IsWildcat(const Config& config) {
  return UpperCase(config.boardType) == "WILDCAT";
}

}  // namespace tally
