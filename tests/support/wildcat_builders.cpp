#include "support/wildcat_builders.h"

namespace tally::test {

std::string ActivityLog(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string OpeningLine(std::string_view name, std::string_view location, std::string_view speed,
                        std::string_view date) {
  std::string line = "14:05 ";
  line += name;
  line += " [2] - ";
  line += location;
  if (!speed.empty()) {
    line += " at ";
    line += speed;
  }
  line += " on ";
  line += date;
  return line;
}

std::vector<std::string> JohnDoeCall() {
  return {
      "13:58 Mary Roe             Logoff: 12 min",
      OpeningLine("John Doe"),
      "   * COMMENT",
      "* FILE [1] DOWNLOADED",
      "* X LINE MESSAGE",
      "14:31 ABCDEF DROPPING CARRIER: 26 min",
  };
}

}  // namespace tally::test
