#include "common/config.h"

#include <array>
#include <utility>

#include "common/upper_case.h"
#include "platform/failure.h"

namespace tally {

namespace {

// Reads one line from `pos`, which is inside the text; CR LF, a lone CR and a lone LF each end it.
std::string ReadLine(std::string_view bytes, std::size_t& pos) {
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
  const std::array<std::string*, kConfigLines> fields = {
      &config.title,           &config.boardType,      &config.bulletinPath, &config.userFilePath,
      &config.titleColor,      &config.frameColor,     &config.nameColor,    &config.fromColor,
      &config.timeOrBaudColor, &config.callsColor,     &config.minutesColor, &config.messagesColor,
      &config.uploadsColor,    &config.downloadsColor, &config.statColor};
  std::vector<std::string> lines = ConfigLines(bytes, fields.size());
  // A line that would start at the end of the text is past the end of the file.
  if (lines.size() < fields.size()) platform::Fail(platform::kInputPastEnd);
  for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = std::move(lines[i]);
  return config;
}

std::vector<std::string> ConfigLines(std::string_view bytes, std::size_t most) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < bytes.size() && lines.size() < most;) {
    lines.push_back(ReadLine(bytes, pos));
  }
  return lines;
}

bool IsWildcat(const Config& config) {
  return UpperCase(config.boardType) == "WILDCAT";
}

}  // namespace tally
