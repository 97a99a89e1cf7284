#include "run/command_line.h"

#include <algorithm>

#include "common/upper_case.h"

namespace tally {

std::string NormalizeTail(std::string_view raw, bool upperCase) {
  std::string_view tail = raw.substr(0, raw.find_first_of(std::string_view("\r\0", 2)));
  tail.remove_prefix(std::min(tail.find_first_not_of(' '), tail.size()));
  std::string text(tail);
  if (upperCase) {
    for (char& c : text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

std::optional<std::string> OptionTail(std::string_view rawTail, std::string_view option) {
  rawTail.remove_prefix(std::min(rawTail.find_first_not_of(' '), rawTail.size()));
  const std::size_t blank = rawTail.find(' ');
  if (!UpperCaseEquals(rawTail.substr(0, blank), option)) return std::nullopt;
  if (blank == std::string_view::npos) return std::string();
  return std::string(rawTail.substr(blank + 1));
}

std::optional<CommandLine> SplitCommandLine(std::string_view tail) {
  const std::size_t blank = tail.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  CommandLine line;
  line.homeDir = tail.substr(0, blank);
  line.logPath = tail.substr(blank + 1);
  const std::string_view path = line.logPath;
  if (path.size() >= 5 && UpperCase(path.substr(path.size() - 5)) == "/TIME") {
    // The switch and the one character before it go, whatever that character is.
    if (path.size() < 6) {
      line.timeSwitchAlone = true;
    } else {
      line.timeMode = TimeMode::TimeOfCall;
      line.logPath.resize(path.size() - 6);
    }
  }
  return line;
}

}  // namespace tally
