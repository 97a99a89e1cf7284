#include "logs/call_ends.h"

#include <cstddef>
#include <string_view>

namespace tally {

namespace {

constexpr auto kLineSize = static_cast<std::size_t>(kPcboardLineSize);

}  // namespace

std::vector<std::int64_t> PcboardEarlierCallEnds(std::string_view bytes, std::int64_t start) {
  std::vector<std::int64_t> ends;
  if (bytes.size() % kLineSize != 0) return ends;
  for (std::size_t line = 0; line < bytes.size(); line += kLineSize) {
    // A separator's text starts with "*" once its leading blanks are gone. A line of blanks is
    // none: the board ends no call with it (the analyser, reading on into the next line, takes
    // it for that line).
    std::size_t at = line;
    while (at < line + kLineSize && bytes[at] == ' ') ++at;
    if (at < line + kLineSize && bytes[at] == '*') {
      ends.push_back(start + static_cast<std::int64_t>(line + kLineSize));
    }
  }
  // The analyser's scan from the log's end stops at the second separator it meets: the call after
  // it (the last call) is its own, and the last separator ends either that call or the log.
  if (!ends.empty()) ends.pop_back();
  return ends;
}

std::vector<std::int64_t> WildcatEarlierCallEnds(std::string_view bytes, std::int64_t start,
                                                 bool startsALine) {
  struct TimeLine {
    std::int64_t start;
    bool closing;  // no caller's name in it: the line that ends a call
  };
  std::vector<TimeLine> timeLines;
  std::size_t at = 0;
  if (!startsALine) {
    const std::size_t lineFeed = bytes.find('\n');
    at = lineFeed == std::string_view::npos ? bytes.size() : lineFeed + 1;
  }
  while (at < bytes.size()) {
    std::size_t lineFeed = bytes.find('\n', at);
    // The byte before each LF is taken to be its CR, and the log's last two bytes its last line's
    // end, as the analyser takes them.
    const std::size_t next = lineFeed == std::string_view::npos ? bytes.size() : lineFeed + 1;
    if (lineFeed == std::string_view::npos) lineFeed = bytes.size() - 1;
    std::string_view text = bytes.substr(at, lineFeed > at ? lineFeed - 1 - at : 0);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    // A time line has ":" in column 3; an opening line names its caller up to " [" from column 7.
    if (text.size() >= 3 && text[2] == ':') {
      timeLines.push_back(
          {start + static_cast<std::int64_t>(at), text.find(" [", 6) == std::string_view::npos});
    }
    at = next;
  }
  // The calls end where a time line follows a closing line. The analyser counts the last call
  // from the log's end: its closing line, and before it the opening line, at which no call ends.
  // When the time line before the last is a closing line as well, the last is a closing line
  // alone (a call the board did not see open), which the analyser counts nothing of: the call
  // before it ends where it starts.
  std::vector<std::int64_t> ends;
  for (std::size_t i = 1; i < timeLines.size(); ++i) {
    if (timeLines[i - 1].closing) ends.push_back(timeLines[i].start);
  }
  return ends;
}

}  // namespace tally
