#include "daily/bulletin.h"

#include <array>
#include <charconv>
#include <cstring>
#include <iterator>

#include "common/status_screen.h"
#include "daily/daily_database.h"
#include "daily/date_line.h"

namespace tally {

namespace {

constexpr char kVerticalBar = '\xB3';

// The cells of a caller row, in order, and the width each has when its number fits.
constexpr std::array<std::size_t, 9> kColumns = {kNameWidth, kFromWidth, 5, 5, 4, 3, 3, 3, 4};

// Text put at `at`, which has room for it; the end of what was put.
char* Put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

char* PutBlanks(char* at, std::size_t count) {
  std::memset(at, ' ', count);
  return at + count;
}

// A field width is a minimum: a wider number widens its cell on this line rather than being cut.
char* PutRightAligned(char* at, std::int64_t value, std::size_t width) {
  char digits[24];
  const auto length = static_cast<std::size_t>(
      std::to_chars(std::begin(digits), std::end(digits), value).ptr - digits);
  if (length < width) at = PutBlanks(at, width - length);
  return Put(at, std::string_view(digits, length));
}

// The widest a caller row's number cell gets: a 16-bit count, or a speed in thousands or millions.
constexpr std::size_t kWidestNumber = 6;

// The 5-character speed cell at `at`, 6 characters at most.
char* PutSpeed(char* at, std::int32_t baud) {
  if (baud == 0) return Put(at, "Local");
  // An int32 takes 11 characters at most, and one more for "K" or "M".
  char digits[16];
  char* const last = std::end(digits) - 1;
  char* end = std::to_chars(std::begin(digits), last, baud).ptr;
  // Thousands and millions are rounded toward zero: a negative speed shows its positive's digits.
  if (end - digits > 5) {
    end = std::to_chars(std::begin(digits), last, baud / 1000).ptr;
    *end++ = 'K';
  }
  if (end - digits > 5) {
    end = std::to_chars(std::begin(digits), last, baud / 1000000).ptr;
    *end++ = 'M';
  }
  const auto length = static_cast<std::size_t>(end - digits);
  if (length < 5) at = PutBlanks(at, 5 - length);
  return Put(at, std::string_view(digits, length));
}

// `text` cut to `width` characters or filled up with blanks, neutralised.
char* PutCell(char* at, std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  for (const char c : text) *at++ = ShownByte(c);
  return PutBlanks(at, width - text.size());
}

// What every caller row holds the same: each bar in the frame colour with the colour of the cell
// after it, and the last bar with the line end; and a row of blank cells at their widths, which a
// row whose numbers fit them starts from.
struct RowFrame {
  explicit RowFrame(const Config& c) {
    const std::string bar = c.frameColor + kVerticalBar;
    const std::string* colors[] = {&c.nameColor,    &c.fromColor,      &c.timeOrBaudColor,
                                   &c.callsColor,   &c.minutesColor,   &c.messagesColor,
                                   &c.uploadsColor, &c.downloadsColor, &c.statColor};
    for (std::size_t i = 0; i < std::size(colors); ++i) {
      beforeCell[i] = bar + *colors[i];
      blank += beforeCell[i];
      cellAt[i] = blank.size();
      blank.append(kColumns[i], ' ');
    }
    end = bar + "\r\n";
    blank += end;
    widest = blank.size() + 6 * kWidestNumber;
  }

  std::array<std::string, 9> beforeCell;
  std::string end;
  std::string blank;
  std::array<std::size_t, 9> cellAt{};  // where each cell of `blank` starts
  std::size_t widest = 0;               // the most bytes a row can take
};

// The digits of `value`, 0 or more, ending at `end`.
void PutDigitsBefore(char* end, unsigned value) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
}

// The text of `text` over the start of a blank cell of `width`, neutralised.
void PutOverBlanks(char* cell, std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  for (const char c : text) *cell++ = ShownByte(c);
}

// One caller row at `at`, which has room for frame.widest bytes.
char* PutRow(char* at, const RowFrame& frame, TimeMode timeMode, const CallerRecordView& r) {
  char speed[kWidestNumber];
  const std::size_t speedLength = timeMode == TimeMode::TimeOfCall
                                      ? 0
                                      : static_cast<std::size_t>(PutSpeed(speed, r.baud) - speed);
  // Nearly every row: its numbers fit their cells, so it is the blank row with the cells filled.
  if (r.calls >= 0 && r.minutes >= 0 && r.minutes <= 9999 && r.messages >= 0 && r.messages <= 999 &&
      r.uploads >= 0 && r.uploads <= 999 && r.downloads >= 0 && r.downloads <= 999 &&
      speedLength <= 5) {
    char* const row = at;
    at = Put(at, frame.blank);
    const auto& cell = frame.cellAt;
    PutOverBlanks(row + cell[0], r.name, kNameWidth);
    PutOverBlanks(row + cell[1], r.from, kFromWidth);
    if (timeMode == TimeMode::TimeOfCall) {
      PutOverBlanks(row + cell[2], r.timeOfCall, kTimeWidth);
    } else {
      std::memcpy(row + cell[2], speed, 5);
    }
    PutDigitsBefore(row + cell[3] + 5, static_cast<unsigned>(r.calls));
    PutDigitsBefore(row + cell[4] + 4, static_cast<unsigned>(r.minutes));
    PutDigitsBefore(row + cell[5] + 3, static_cast<unsigned>(r.messages));
    PutDigitsBefore(row + cell[6] + 3, static_cast<unsigned>(r.uploads));
    PutDigitsBefore(row + cell[7] + 3, static_cast<unsigned>(r.downloads));
    if (r.newUser == 1) row[cell[8] + 1] = 'N';
    if (r.carrierDropped == 1) row[cell[8] + 2] = 'C';
    return at;
  }
  at = Put(at, frame.beforeCell[0]);
  at = PutCell(at, r.name, kNameWidth);
  at = Put(at, frame.beforeCell[1]);
  at = PutCell(at, r.from, kFromWidth);
  at = Put(at, frame.beforeCell[2]);
  at = timeMode == TimeMode::TimeOfCall ? PutCell(at, r.timeOfCall, kTimeWidth)
                                        : Put(at, std::string_view(speed, speedLength));
  at = Put(at, frame.beforeCell[3]);
  at = PutRightAligned(at, r.calls, 5);
  at = Put(at, frame.beforeCell[4]);
  at = PutRightAligned(at, r.minutes, 4);
  at = Put(at, frame.beforeCell[5]);
  at = PutRightAligned(at, r.messages, 3);
  at = Put(at, frame.beforeCell[6]);
  at = PutRightAligned(at, r.uploads, 3);
  at = Put(at, frame.beforeCell[7]);
  at = PutRightAligned(at, r.downloads, 3);
  at = Put(at, frame.beforeCell[8]);
  *at++ = ' ';
  *at++ = r.newUser == 1 ? 'N' : ' ';
  *at++ = r.carrierDropped == 1 ? 'C' : ' ';
  *at++ = ' ';
  return Put(at, frame.end);
}

// The heading line between the bars: each column's heading in its colour, one character wider
// than its cell but for the last, so that the headings stand over the cells once the bars between
// the cells are counted.
std::string Heading(const Config& c, TimeMode timeMode) {
  std::string body;
  for (const std::string_view part :
       {std::string_view(c.nameColor), std::string_view("Name                  "),
        std::string_view(c.fromColor), std::string_view("From                  "),
        std::string_view(c.timeOrBaudColor),
        std::string_view(timeMode == TimeMode::TimeOfCall ? "Time  " : "Baud  "),
        std::string_view(c.callsColor), std::string_view("Calls "),
        std::string_view(c.minutesColor), std::string_view("Time "),
        std::string_view(c.messagesColor), std::string_view("Msg "),
        std::string_view(c.uploadsColor), std::string_view("Ups "),
        std::string_view(c.downloadsColor), std::string_view("Dns "), std::string_view(c.statColor),
        std::string_view("Stat")}) {
    body += part;
  }
  return body;
}

std::string FirstTotals(const BoardCodes& k, const CallerTotals& t) {
  // Floor division keeps the rest of a negative total between 0 and 59.
  std::int64_t hours = t.minutes / 60;
  if (t.minutes % 60 < 0) hours -= 1;
  const std::int64_t rest = t.minutes - 60 * hours;
  std::string body(k.white);
  body += " System Time: ";
  body += k.yellow;
  body += RightAligned(std::to_string(hours), 2) + " ";
  body += k.cyan;
  body += "hour(s)";
  body += k.white;
  body += ", and ";
  body += k.yellow;
  body += RightAligned(std::to_string(rest), 2) + " ";
  body += k.cyan;
  body += "minute(s)   ";
  body += k.white;
  body += "Calls: ";
  body += k.yellow;
  body += LeftAligned(std::to_string(t.calls), 4) + "      ";
  body += k.white;
  body += "NewUsers: ";
  body += k.yellow;
  body += LeftAligned(std::to_string(t.newUsers), 4) + " ";
  return body;
}

std::string SecondTotals(const BoardCodes& k, const CallerTotals& t) {
  std::string body(k.white);
  body += "     UpLoads: ";
  body += k.yellow;
  body += LeftAligned(std::to_string(t.uploads), 4) + "   ";
  body += k.white;
  body += "DownLoads: ";
  body += k.yellow;
  body += LeftAligned(std::to_string(t.downloads), 4) + "      ";
  body += k.white;
  body += "Messages: ";
  body += k.yellow;
  body += LeftAligned(std::to_string(t.messages), 4) + "  ";
  body += k.white;
  body += "Drop Carrier: ";
  body += k.yellow;
  body += LeftAligned(std::to_string(t.carrierDrops), 4) + " ";
  return body;
}

}  // namespace

std::string SpeedCell(std::int32_t baud) {
  char cell[kWidestNumber];
  return std::string(cell, PutSpeed(cell, baud));
}

namespace {

// The bulletin of `count` callers, which `forEachCaller` hands to its argument one view at a
// time; `noCallers` when there are none known (no count).
template <typename ForEachCaller>
std::string Build(const Config& config, TimeMode timeMode, std::string_view dateLine,
                  std::optional<std::size_t> count, std::string_view noCallers,
                  ForEachCaller forEachCaller) {
  BulletinText out(config);
  const BoardCodes& codes = out.codes();
  const RowFrame frame(config);
  const std::size_t rows = count.value_or(0);
  out.text().reserve(4096 + 2 * config.title.size() + dateLine.size() + rows * frame.widest);
  out.Line("@CLS@");
  out.Frame(Edge::Top);
  out.Title();
  out.Centred(codes.red, dateLine);
  out.Frame(Edge::Divider);
  out.Framed(Heading(config, timeMode));
  if (count) {
    out.Frame(Edge::Top, kColumns);
    CallerTotals totals;
    // The rows go straight into room made for the widest, which is then cut to what they took.
    std::string& text = out.text();
    const std::size_t start = text.size();
    text.resize(start + rows * frame.widest);
    char* at = text.data() + start;
    forEachCaller([&](const CallerRecordView& record) {
      at = PutRow(at, frame, timeMode, record);
      totals.Add(record);
    });
    text.resize(static_cast<std::size_t>(at - text.data()));
    out.Frame(Edge::Bottom, kColumns);
    out.Frame(Edge::Top);
    out.Framed(FirstTotals(codes, totals), Ending::Bare);
    out.Framed(SecondTotals(codes, totals), Ending::Bare);
  } else {
    out.Frame(Edge::Divider);
    out.Framed(std::string(codes.red) + std::string(noCallers));
  }
  out.Frame(Edge::Bottom);
  out.Line(codes.pause);
  return std::move(out.text());
}

}  // namespace

std::string BuildBulletin(const Config& config, TimeMode timeMode, std::string_view dateLine,
                          const std::optional<std::vector<CallerRecord>>& callers,
                          std::string_view noCallers) {
  std::optional<std::size_t> count;
  if (callers) count = callers->size();
  return Build(config, timeMode, dateLine, count, noCallers, [&](const auto& visit) {
    for (const CallerRecord& record : *callers) visit(ViewCallerRecord(record));
  });
}

std::string BuildBulletinFromRecords(const Config& config, TimeMode timeMode,
                                     std::string_view dateLine,
                                     std::optional<std::string_view> records,
                                     std::string_view noCallers) {
  std::optional<std::size_t> count;
  if (records) count = records->size() / kRecordSize;
  return Build(config, timeMode, dateLine, count, noCallers, [&](const auto& visit) {
    for (std::size_t at = 0; records->size() - at >= kRecordSize; at += kRecordSize) {
      visit(ViewCallerRecord(records->substr(at, kRecordSize)));
    }
  });
}

void WriteBulletin(RunState& state) {
  ShowStatus(state.screen, " Creating \"Who Called Today...\"");
  const std::string dateLine = BuildDateLine(state.today);
  auto bulletin = state.OpenReplacement(state.config.bulletinPath);
  // The run holds the database's bytes, merged into or only read, under its lock. The greeting is
  // only for a day nobody has called yet: a run that merged nothing still lists the day's callers.
  std::optional<std::string_view> records;
  if (state.databaseBytes) records = CallerRecordsOfDay(*state.databaseBytes, state.today);
  bulletin->Write(BuildBulletinFromRecords(state.config, state.timeMode, dateLine, records));
  // On disk before its name is, and its name before the run says it is done.
  bulletin->Flush();
  bulletin->Commit();
  bulletin->FlushFolder();
  bulletin.reset();
  state.database.reset();
  ShowStatus(state.screen, " Done.  Exiting TallyDay...");
}

}  // namespace tally
