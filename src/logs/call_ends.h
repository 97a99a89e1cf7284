#pragma once
// Where the calls of a log end: the lengths the log had when the board's logoff batch ran after
// each of them, so that a run which missed them can read the log cut there, exactly as those runs
// would have. Only the shape of the log decides, never what a call holds: a PCBoard call ends after
// the separator line that closes it; a Wildcat call ends where the time line after its closing
// line starts, for the lines that follow the closing line (the board writes them before the batch
// runs) are the call's.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tally {

// The bytes of a log from position `start` (the count of bytes before them) to its end, as an
// analyser reads it (without the end-of-file marks after its last line). The ends returned are
// those of the calls before the last call in these bytes (the call the analyser counts from the
// log's end), in log order, each greater than `start`; the call that ends at `start` and any
// before it are not among them.

// The PCBoard caller log's line: 62 characters of text and CR LF. The analyser reads the log from
// its end in lines of this size.
inline constexpr std::int64_t kPcboardLineSize = 64;

// Where a window of a PCBoard log that ends at `end` may start, at `from` or after it: on the grid
// of lines the analyser reads from the log's end, so that each line of the window stands where the
// analyser sees it (a stray byte in front of them, an end-of-file mark the log ended in, is left
// out).
inline std::int64_t PcboardWindowStart(std::int64_t from, std::int64_t end) {
  return end - (end - from) / kPcboardLineSize * kPcboardLineSize;
}

// PCBoard: 64-byte lines from `start`. Nothing when the bytes are not whole lines: the log has
// not grown as the board writes it, and no line would be where its run saw it.
std::vector<std::int64_t> PcboardEarlierCallEnds(std::string_view bytes, std::int64_t start);

// Wildcat: lines ended by LF. When the bytes do not start a line (`startsALine` false), what comes
// before the first LF is the end of a line and is not looked at. The first time line met is not
// known to follow a closing line, so no call ends before it.
std::vector<std::int64_t> WildcatEarlierCallEnds(std::string_view bytes, std::int64_t start,
                                                 bool startsALine);

}  // namespace tally
