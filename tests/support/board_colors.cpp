#include "support/board_colors.h"

namespace tally::test {

std::string ColorCode(Board board, std::string_view attribute) {
  const std::string digits(attribute);
  return board == Board::Pcboard ? "@X" + digits : "@" + digits + "@";
}

BoardColors ColorsOf(Board board, const std::array<std::string_view, 11>& configured) {
  const auto code = [board](std::string_view attribute) { return ColorCode(board, attribute); };
  return {
      .title = code(configured[0]),
      .frame = code(configured[1]),
      .name = code(configured[2]),
      .from = code(configured[3]),
      .timeOrBaud = code(configured[4]),
      .calls = code(configured[5]),
      .minutes = code(configured[6]),
      .messages = code(configured[7]),
      .uploads = code(configured[8]),
      .downloads = code(configured[9]),
      .stat = code(configured[10]),
      .white = code("0F"),
      .red = code("0C"),
      .yellow = code("0E"),
      .cyan = code("0B"),
      .pause = board == Board::Pcboard ? "@MORE@" : "@PAUSE@",
  };
}

std::vector<std::string> ColorLines(const BoardColors& c) {
  return {c.title,   c.frame,    c.name,    c.from,      c.timeOrBaud, c.calls,
          c.minutes, c.messages, c.uploads, c.downloads, c.stat};
}

Config WithColorLines(Config config, const BoardColors& c) {
  config.titleColor = c.title;
  config.frameColor = c.frame;
  config.nameColor = c.name;
  config.fromColor = c.from;
  config.timeOrBaudColor = c.timeOrBaud;
  config.callsColor = c.calls;
  config.minutesColor = c.minutes;
  config.messagesColor = c.messages;
  config.uploadsColor = c.uploads;
  config.downloadsColor = c.downloads;
  config.statColor = c.stat;
  return config;
}

}  // namespace tally::test
