// Where the calls of a log end, from any bytes of either board's log, at any position: against a
// slow reading of the logs' shapes written here. PCBoard: whole 64-byte lines or nothing; a call
// ends after each separator line (its text, leading blanks gone, starts with "*") but the last.
// Wildcat: lines ended by LF (the byte before it the CR), the first one skipped when the bytes do
// not start a line; a time line has ":" in its column 3, and a closing one names no caller (no
// " [" from column 7); a call ends where a time line follows a closing one. Every end lies in the
// bytes, after their start, in log order.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "logs/call_ends.h"

namespace {

// The text of a line as the analysers see it: its leading blanks gone.
std::string_view Text(std::string_view line) {
  std::size_t blanks = 0;
  while (blanks < line.size() && line[blanks] == ' ') ++blanks;
  return line.substr(blanks);
}

std::vector<std::int64_t> PcboardEnds(std::string_view bytes, std::int64_t start) {
  std::vector<std::int64_t> ends;
  if (bytes.size() % 64 != 0) return ends;
  for (std::size_t line = 0; line + 64 <= bytes.size(); line += 64) {
    if (Text(bytes.substr(line, 64)).starts_with("*")) {
      ends.push_back(start + static_cast<std::int64_t>(line) + 64);
    }
  }
  if (!ends.empty()) ends.pop_back();  // the last separator closes the call counted from the end
  return ends;
}

std::vector<std::int64_t> WildcatEnds(std::string_view bytes, std::int64_t start,
                                      bool startsALine) {
  // Each line: where it starts, and its text without the LF and the byte before it.
  std::vector<std::pair<std::size_t, std::string_view>> lines;
  std::size_t at = 0;
  if (!startsALine) {
    while (at < bytes.size() && bytes[at] != '\n') ++at;
    if (at < bytes.size()) ++at;
  }
  while (at < bytes.size()) {
    std::size_t end = at;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    // The last line without its LF ends where the log ends, its last byte taken for the CR.
    const std::size_t lineFeed = end < bytes.size() ? end : bytes.size() - 1;
    const std::size_t length = lineFeed > at ? lineFeed - 1 - at : 0;
    lines.emplace_back(at, bytes.substr(at, length));
    at = end < bytes.size() ? end + 1 : bytes.size();
  }
  std::vector<std::int64_t> ends;
  bool afterClosing = false;
  bool first = true;
  for (const auto& [offset, line] : lines) {
    const std::string_view text = Text(line);
    if (text.size() < 3 || text[2] != ':') continue;
    if (!first && afterClosing) ends.push_back(start + static_cast<std::int64_t>(offset));
    first = false;
    // The caller's name starts in column 7 and ends at " [": a line without one closes a call.
    afterClosing = text.size() < 7 || text.substr(6).find(" [") == std::string_view::npos;
  }
  return ends;
}

void CheckOrder(const std::vector<std::int64_t>& ends, std::string_view bytes, std::int64_t start) {
  for (std::size_t i = 0; i < ends.size(); ++i) {
    FUZZ_CHECK(ends[i] > start && ends[i] <= start + static_cast<std::int64_t>(bytes.size()));
    FUZZ_CHECK(i == 0 || ends[i] > ends[i - 1]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool wildcat = input.ConsumeBool();
  const bool startsALine = input.ConsumeBool();
  const std::int64_t start = input.ConsumeIntegralInRange<std::int64_t>(0, std::int64_t{1} << 40);
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  if (wildcat) {
    const std::vector<std::int64_t> ends = tally::WildcatEarlierCallEnds(bytes, start, startsALine);
    CheckOrder(ends, bytes, start);
    FUZZ_CHECK(ends == WildcatEnds(bytes, start, startsALine));
    for (const std::int64_t end : ends) {
      FUZZ_CHECK(bytes[static_cast<std::size_t>(end - start) - 1] == '\n');  // at a line's start
    }
  } else {
    const std::vector<std::int64_t> ends = tally::PcboardEarlierCallEnds(bytes, start);
    CheckOrder(ends, bytes, start);
    FUZZ_CHECK(ends == PcboardEnds(bytes, start));
    for (const std::int64_t end : ends) FUZZ_CHECK((end - start) % 64 == 0);
  }
  return 0;
}
