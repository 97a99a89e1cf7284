#include "logs/wildcat_log.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "common/calendar.h"
#include "common/number_text.h"
#include "common/session_record.h"
#include "common/status_screen.h"
#include "common/upper_case.h"
#include "logs/exclusion.h"
#include "logs/tail_reader.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace tally {

namespace {

// A forward scan for a delimiter has no end of its own: its column is a 16-bit number, and a scan
// that passes this column without finding the delimiter fails with an overflow.
constexpr std::int64_t kLastColumn = 32767;
// What is kept of a line: every scan stops at kLastColumn, and the longest text compared at a
// delimiter found there ("LINE MESSAGE") reaches 12 columns further.
constexpr std::size_t kKeptColumns = kLastColumn + 16;
// The opening line's date is read from its end: "mm/dd/yy" in its last eight characters.
constexpr std::size_t kTailColumns = 8;

// One line of the log, its leading blanks removed. `text` is the line up to kKeptColumns; `tail`
// its last eight characters, which a long line would otherwise lose.
struct LogLine {
  std::string text;
  std::string tail;
  std::int64_t length = 0;
};

// Gives the log's lines newest first, each ended by the LF that follows it. The last two bytes of
// the log are its last line's CR LF, and the byte before each LF is its CR; neither is read.
class BackwardLines {
 public:
  explicit BackwardLines(platform::File& log) : reader_(log), position_(reader_.length() - 2) {}

  std::int64_t length() const { return reader_.length(); }

  // The next older line, or nothing once the first line of the log has been given: a log that a
  // night event has just cleared opens with the call it holds. Leading blanks (character 32 only)
  // are dropped here by position, as they may run on far beyond what is kept of a line. Reading
  // before the first byte fails with kBadRecordNumber: a log of two bytes or less, or one whose
  // first line is empty.
  bool Next(LogLine& line) {
    if (atStart_) return false;
    const std::int64_t last = position_;
    std::int64_t firstNonBlank = 0;
    for (;;) {
      if (position_ < 1) platform::Fail(platform::kBadRecordNumber);
      const char byte = reader_.At(position_);
      if (byte == '\n') {
        position_ -= 2;
        break;
      }
      if (byte != ' ') firstNonBlank = position_;
      if (--position_ <= 0) {
        atStart_ = true;  // the line runs from the log's first byte
        break;
      }
    }
    line.text.clear();
    line.tail.clear();
    line.length = firstNonBlank == 0 ? 0 : last - firstNonBlank + 1;
    const std::int64_t kept = std::min<std::int64_t>(line.length, kKeptColumns);
    for (std::int64_t i = 0; i < kept; ++i) line.text += reader_.At(firstNonBlank + i);
    const std::int64_t tail = std::min<std::int64_t>(line.length, kTailColumns);
    for (std::int64_t i = last - tail + 1; i <= last; ++i) line.tail += reader_.At(i);
    return true;
  }

 private:
  TailReader reader_;
  std::int64_t position_;  // the next byte to read, from 1
  bool atStart_ = false;   // the first line has been given
};

// Columns count from 1. Mid(text, 5, 3) is columns 5 to 7, shorter where the text ends.
std::string_view Mid(std::string_view text, std::int64_t column, std::int64_t count) {
  const auto start = static_cast<std::size_t>(column - 1);
  if (start >= text.size()) return {};
  return text.substr(start, static_cast<std::size_t>(count));
}

// The first column at or after `from` where one of the delimiters begins, with the index of the
// delimiter found. The scan has no end of its own: past the end of the line it finds nothing and
// fails with kOverflow once its column passes kLastColumn.
struct Found {
  std::int64_t column;
  std::size_t which;
};
Found ScanFor(std::string_view text, std::int64_t from,
              std::initializer_list<std::string_view> delimiters) {
  Found found{kLastColumn + 1, 0};
  if (from <= static_cast<std::int64_t>(text.size())) {
    std::size_t which = 0;
    for (std::string_view delimiter : delimiters) {
      const std::size_t at = text.find(delimiter, static_cast<std::size_t>(from - 1));
      if (at != std::string_view::npos && static_cast<std::int64_t>(at) + 1 < found.column) {
        found = {static_cast<std::int64_t>(at) + 1, which};
      }
      ++which;
    }
  }
  if (found.column > kLastColumn) platform::Fail(platform::kOverflow);
  return found;
}

std::int64_t ScanFor(std::string_view text, std::int64_t from, std::string_view delimiter) {
  return ScanFor(text, from, {delimiter}).column;
}

// The closing line of the last session: "14:31 ABCDEF DROPPING CARRIER: 26 min".
void ReadClosingLine(std::string_view line, SessionRecord& session) {
  session.timeOfCall = std::string(Mid(line, 1, 5));
  if (UpperCase(Mid(line, 14, 16)) == "DROPPING CARRIER") session.carrierDropped = true;
  // Unlike the other scans this one ends with the line (as kept): no blank after the number, no
  // minutes.
  const std::size_t colon = line.find(':', 6);
  if (colon == std::string_view::npos) return;
  const std::size_t blank = line.find(' ', colon + 2);
  if (blank == std::string_view::npos) return;
  session.minutes = ReadNumber(line.substr(colon + 2, blank - (colon + 2)));
}

// A line that is not a time line: the events of the session.
void ReadMarkerLine(std::string_view line, SessionRecord& session) {
  const std::string upper = UpperCase(line);
  const std::string_view text = upper;
  if (text.starts_with("* COMMENT")) {
    ++session.messages;
    return;
  }
  if (text.starts_with("* NEW USER ADDED")) {
    session.newUser = true;
    return;
  }
  if (text.starts_with("* FILE")) {
    const std::int64_t bracket = ScanFor(text, 8, "]");
    if (Mid(text, bracket + 2, 8) == "UPLOADED") {
      ++session.uploads;
      return;
    }
    if (Mid(text, bracket + 2, 10) == "DOWNLOADED") {
      ++session.downloads;
      return;
    }
    // Neither: the line is read again as a plain "*" line.
  }
  if (text.starts_with("*")) {
    const std::int64_t blank = ScanFor(text, 3, " ");
    if (Mid(text, blank + 1, 12) == "LINE MESSAGE") ++session.messages;
  }
}

// "mm-dd" of the opening line. The board ends that line with the date as "mm/dd/yy", whatever
// stands before it (a location may hold any text), so the date is read from the line's end.
std::string OpeningDate(const LogLine& line) {
  if (line.length < static_cast<std::int64_t>(kTailColumns)) {
    platform::Fail(platform::kInvalidArgument);
  }
  const std::string& tail = line.tail;
  return {tail[0], tail[1], '-', tail[3], tail[4]};
}

// "mm-dd" of a day, as the opening line's date is compared.
std::string MonthAndDay(const platform::LocalTime& day) {
  return platform::FormatDate(day).substr(0, 5);
}

// Whether the session that `opening` begins, and that ended at `closingTime`, is today's: it
// began today, or it began yesterday and ran past midnight, so that it opened later in the day
// than it closed ("23:50" against "00:20"). The times are compared as the board writes them,
// text against text.
bool EndsToday(const LogLine& opening, std::string_view closingTime,
               const platform::LocalTime& today) {
  const std::string date = OpeningDate(opening);
  if (date == MonthAndDay(today)) return true;
  return date == MonthAndDay(DayBefore(today)) && Mid(opening.text, 1, 5) > closingTime;
}

// The caller of the opening line: "14:05 John Doe [2] - Dallas, TX at 2400 on 03/12/94".
Flow ReadCaller(RunState& state, std::string_view line) {
  SessionRecord& session = state.session;
  const std::int64_t bracket = ScanFor(line, 7, " [");
  session.name = std::string(Mid(line, 7, bracket - 7));
  if (CheckExclusion(state, session.name) == Flow::EndRun) return Flow::EndRun;
  session.sessionFound = true;

  const std::int64_t dash = ScanFor(line, bracket + 1, "- ");
  const std::int64_t fromColumn = dash + 2;
  const Found end = ScanFor(line, fromColumn, {" on", " at"});
  session.from = std::string(Mid(line, fromColumn, end.column - fromColumn));
  if (end.which == 0) return Flow::Continue;  // " on": a local login, no speed

  // The speed's first character is taken whatever it is; the blank that ends it comes after.
  const std::int64_t speedColumn = end.column + 4;
  const std::int64_t blank = ScanFor(line, speedColumn + 1, " ");
  session.baud = RoundToInt32(ReadNumber(Mid(line, speedColumn, blank - speedColumn)));
  return Flow::Continue;
}

// Reads the log back to the opening line of its last session. The log is closed when this
// returns.
Flow ReadLog(RunState& state) {
  const std::unique_ptr<platform::File> log =
      state.Open(state.logPath, platform::OpenMode::Records);
  BackwardLines lines(*log);
  state.logEnd = lines.length();
  ShowStatus(state.screen, " Analyzing CallerLog...");

  SessionRecord& session = state.session;
  int timeLines = 0;
  LogLine line;
  while (lines.Next(line)) {
    const std::string_view text = line.text;
    if (Mid(text, 3, 1) != ":") {
      ReadMarkerLine(text, session);
      continue;
    }
    if (++timeLines == 1) {
      ReadClosingLine(text, session);
      continue;
    }
    if (!EndsToday(line, session.timeOfCall, state.today)) {
      session.notToday = true;
      return Flow::Continue;
    }
    return ReadCaller(state, text);
  }
  return Flow::Continue;
}

}  // namespace

std::string WidenLogExtension(std::string_view logPath) {
  const std::size_t separator = logPath.find_last_of("\\/");
  const std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
  const std::size_t dot = logPath.rfind('.');
  if (dot == std::string_view::npos || dot < nameStart) platform::Fail(platform::kOverflow);
  std::string widened(logPath);
  const std::size_t extension = logPath.size() - dot - 1;
  if (extension == 1 || extension == 2) widened.insert(dot + 1, 3 - extension, '0');
  return widened;
}

void WidenLogExtension(RunState& state) {
  state.currentPath = state.logPath;
  state.logPath = WidenLogExtension(state.logPath);
}

Flow AnalyzeWildcatLog(RunState& state) {
  if (ReadLog(state) == Flow::EndRun) return Flow::EndRun;
  FinishSessionRecord(state.session);
  return Flow::Continue;
}

}  // namespace tally
