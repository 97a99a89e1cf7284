#include "logs/pcboard_log.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "common/number_text.h"
#include "common/session_record.h"
#include "common/status_screen.h"
#include "common/upper_case.h"
#include "logs/call_ends.h"
#include "logs/exclusion.h"
#include "logs/pcboard_users.h"
#include "logs/tail_reader.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace tally {

namespace {

// A forward scan for a delimiter counts its column in 16 bits: one that has not found it by this
// column fails with an overflow, so a line without its delimiter is an error and never a runaway
// scan; nothing beyond it is ever looked at.
constexpr std::int64_t kLastColumn = 32767;
// The city ends here, whatever the line holds after it.
constexpr std::int64_t kCityEndColumn = 62;

// The log's lines from its end, each seen after its leading blanks, through the reader. A line
// runs from its start position to the first CR after it, or to the end of the log; NUL and LF are
// ordinary bytes in it. When a line's own 64 bytes hold no CR it goes on into the newer line, so
// where the newer line's CR and first non-blank stand is carried over: each line costs one look
// at its own 64 bytes however long it is.
class LogLines {
 public:
  explicit LogLines(TailReader& reader)
      : reader_(reader), start_(reader.length() + 1), end_(start_), text_(start_) {}

  // Moves to the next older line, the one that starts 64 bytes before the current one; false,
  // without reading, when that line would start before the log's first byte.
  bool MoveToOlder() {
    if (start_ - kPcboardLineSize <= 0) return false;
    const std::int64_t newerStart = start_;
    start_ -= kPcboardLineSize;
    std::int64_t lineEnd = 0;
    std::int64_t firstNonBlank = 0;
    for (std::int64_t position = start_; position < newerStart && lineEnd == 0; ++position) {
      const char c = reader_.At(position);
      if (c == '\r') lineEnd = position;
      if (c != ' ' && c != '\r' && firstNonBlank == 0) firstNonBlank = position;
    }
    if (lineEnd != 0) end_ = lineEnd;
    if (firstNonBlank != 0) {
      text_ = firstNonBlank;
    } else if (lineEnd != 0) {
      text_ = lineEnd;  // blanks up to the CR: the line is empty
    }  // else all 64 bytes are blanks, and the text starts where the newer line's does
    return true;
  }

  // Columns of the text, up to kLastColumn.
  std::int64_t length() const { return std::min(end_ - text_, kLastColumn); }
  char At(std::int64_t column) { return reader_.At(text_ + column - 1); }
  // Columns `column` to `column` + `count` - 1, fewer where the text ends.
  std::string Mid(std::int64_t column, std::int64_t count) {
    std::string text;
    for (std::int64_t c = column; c < column + count && c <= length(); ++c) text += At(c);
    return text;
  }

 private:
  TailReader& reader_;
  std::int64_t start_;  // positions count from 1
  std::int64_t end_;    // the CR that ends the line, or one past the log's end
  std::int64_t text_;   // the first byte after the leading blanks
};

// Moves the cursor on until the character just passed is `delimiter` and gives what it passed,
// the delimiter included. A line that ends first leaves nothing to find: the scan would run on
// over an empty remainder until its column passed kLastColumn, so it fails at once.
std::string ScanTo(LogLines& line, std::int64_t& cursor, char delimiter) {
  std::string text;
  for (;;) {
    if (cursor > line.length()) platform::Fail(platform::kOverflow);
    const char c = line.At(cursor++);
    text += c;
    if (c == delimiter) return text;
  }
}

// The name starts at column 19, or on a multi-node board two columns after the node number that
// stands in parentheses from column 18: "(3) JANE ROE" gives column 22, "(12) JANE ROE" 23.
std::int64_t NameColumn(LogLines& line) {
  if (line.Mid(18, 1) != "(") return 19;
  for (std::int64_t column = 19; column <= line.length(); ++column) {
    if (line.At(column) == ')') return column + 2;
  }
  return 22;
}

// "12-22-26 (14:02)  JOHN DOE (2400) (Q) DALLAS, TX": the name, the speed, a second item in
// parentheses, and the city up to column 62.
Flow ReadCallerLine(RunState& state, LogLines& line) {
  SessionRecord& session = state.session;
  std::int64_t cursor = NameColumn(line);
  const std::string nameText = ScanTo(line, cursor, '(');
  // The name ends in a blank and the "(" of the speed.
  if (nameText.size() < 2) platform::Fail(platform::kInvalidArgument);
  session.name.append(nameText, 0, nameText.size() - 2);
  if (CheckExclusion(state, session.name) == Flow::EndRun) return Flow::EndRun;
  session.sessionFound = true;

  std::string speed = ScanTo(line, cursor, ')');
  speed.pop_back();
  session.baud = RoundToInt32(ReadNumber(speed));
  ScanTo(line, cursor, ')');
  ++cursor;
  if (cursor <= kCityEndColumn) session.from += line.Mid(cursor, kCityEndColumn - cursor + 1);
  // The board marks a new user's city with a "*"; the mark is the flag, not part of the city.
  if (!session.from.empty() && session.from.front() == '*') {
    session.newUser = true;
    session.from.erase(0, 1);
  }
  return Flow::Continue;
}

// A transfer line counts only for a file that arrived: the board logs one that failed as
// "(D) NAME  Aborted using Z (B)  T/E=1  CPS=0", beside "(D) NAME  Completed using Z ...".
bool IsAborted(LogLines& line) {
  return UpperCase(line.Mid(1, line.length())).find(" ABORTED USING") != std::string::npos;
}

void CountKeywords(SessionRecord& session, std::string_view head, LogLines& line) {
  if (head.starts_with("MINUTES")) session.minutes = ReadNumber(line.Mid(15, 4));
  if (head.starts_with("CARRIER LOST")) session.carrierDropped = true;
  if (head.starts_with("MESSAGE") || head.starts_with("COMMENT")) ++session.messages;
  if (head.starts_with("(D)") && !IsAborted(line)) ++session.downloads;
  if (head.starts_with("(U)") && !IsAborted(line)) ++session.uploads;
}

// Reads the log backward, newest line first, to the second separator, the caller line (the
// older date line of the call), a newest call of another day or the start of the log.
Flow ScanLog(RunState& state, TailReader& reader) {
  SessionRecord& session = state.session;
  const std::string today = platform::FormatDate(state.today).substr(0, 5);  // "mm-dd"
  LogLines line(reader);
  // The newest line starts 63 bytes before the end: a shorter log has no line at all.
  if (!line.MoveToOlder()) platform::Fail(platform::kBadRecordNumber);
  int separators = 0;
  int dateLines = 0;
  do {
    const std::string head = UpperCase(line.Mid(1, 12));
    if (head.starts_with('*')) {
      if (++separators >= 2) break;
      continue;
    }
    if (head.size() >= 6 && head[2] == '-' && head[5] == '-') {
      if (++dateLines == 2) return ReadCallerLine(state, line);
      session.timeOfCall = line.Mid(11, 2) + line.Mid(14, 2);
      if (line.Mid(1, 5) != today) {
        session.notToday = true;
        break;
      }
    }
    CountKeywords(session, head, line);
  } while (line.MoveToOlder());
  return Flow::Continue;
}

// Opens the log, reads it and closes it again.
Flow ReadLog(RunState& state) {
  const std::unique_ptr<platform::File> log =
      state.Open(state.logPath, platform::OpenMode::ReadShared);
  TailReader reader(*log);
  state.logEnd = reader.length();
  ShowStatus(state.screen, " Analyzing CallerLog...");
  return ScanLog(state, reader);
}

}  // namespace

Flow AnalyzePcboardLog(RunState& state) {
  if (ReadLog(state) == Flow::EndRun) return Flow::EndRun;
  // The user file holds more of a long name than the database does.
  state.logName = state.session.name;
  FinishSessionRecord(state.session);
  if (!state.lookUpLater) LookUpPcboardUser(state, state.logName);
  return Flow::Continue;
}

}  // namespace tally
