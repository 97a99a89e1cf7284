#include "daily/bulletin.h"

#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <span>

#include "common/status_screen.h"
#include "daily/daily_database.h"
#include "daily/date_line.h"

namespace tally {

namespace {

constexpr std::size_t kTitleWidth = 76;
constexpr std::size_t kInnerWidth = 77;  // between the two bars of every framed line

constexpr char kVerticalBar = '\xB3';

struct ColorSet {
  std::string_view yellow;
  std::string_view white;
  std::string_view red;
  std::string_view cyan;
};

constexpr ColorSet kPcboardColors = {"@X0E", "@X0F", "@X0C", "@X0B"};
constexpr ColorSet kWildcatColors = {"@0E@", "@0F@", "@0C@", "@0B@"};

// Whether a framed line ends by switching back to white; the table rows and totals do not.
enum class Ending { White, Bare };

// The bulletin's bytes, built in one buffer.
class BulletinText {
 public:
  BulletinText(const Config& config, const ColorSet& colors) : config_(config), colors_(colors) {}

  std::string& text() { return text_; }
  void Reserve(std::size_t size) { text_.reserve(size); }
  void Add(std::string_view text) { text_ += text; }
  void Add(char c) { text_ += c; }
  void Blanks(std::size_t count) { text_.append(count, ' '); }
  void EndLine() { text_ += "\r\n"; }
  void Line(std::string_view text) {
    Add(text);
    EndLine();
  }
  // The vertical bar in the frame colour.
  void Bar() {
    Add(config_.frameColor);
    Add(kVerticalBar);
  }
  // `left`, the groups of horizontal lines with `join` between them, `right`, all in the frame
  // colour and then white: one group of 77 is a plain box line, the table's column widths give
  // its top and bottom.
  void Frame(char left, char join, char right, std::span<const std::size_t> groups) {
    Add(config_.frameColor);
    Add(left);
    bool first = true;
    for (const std::size_t width : groups) {
      if (!first) Add(join);
      text_.append(width, '\xC4');
      first = false;
    }
    Add(right);
    Add(colors_.white);
    EndLine();
  }
  // "│", `body` (77 visible characters or more) and "│", each bar in the frame colour.
  void Framed(std::string_view body, Ending ending) {
    Bar();
    Add(body);
    Bar();
    if (ending == Ending::White) Add(colors_.white);
    EndLine();
  }

 private:
  const Config& config_;
  const ColorSet& colors_;
  std::string text_;
};

// The cells of a caller row, in order, and the width each has when its number fits; a plain box
// line is one group of the inner width.
constexpr std::array<std::size_t, 9> kColumns = {kNameWidth, kFromWidth, 5, 5, 4, 3, 3, 3, 4};
constexpr std::array<std::size_t, 1> kBoxLine = {kInnerWidth};

void BoxTop(BulletinText& out) {
  out.Frame('\xDA', '\xC4', '\xBF', kBoxLine);
}
void BoxDivider(BulletinText& out) {
  out.Frame('\xC3', '\xC4', '\xB4', kBoxLine);
}
void BoxBottom(BulletinText& out) {
  out.Frame('\xC0', '\xC4', '\xD9', kBoxLine);
}
void TableTop(BulletinText& out) {
  out.Frame('\xC3', '\xC2', '\xB4', kColumns);
}
void TableBottom(BulletinText& out) {
  out.Frame('\xC0', '\xC1', '\xD9', kColumns);
}

// Numbers as text, for the totals; a field width is a minimum there too.
std::string RightAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}
std::string LeftAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}
std::string Number(std::int64_t value) {
  return std::to_string(value);
}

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

// Each byte as the bulletin shows it from a caller's text. Names and places come from callers,
// and a damaged database can hold anything in the time of call; an "@" or a control byte there
// could start a board code, so each is written as "?".
constexpr std::array<char, 256> MakeShown() {
  std::array<char, 256> shown{};
  for (int c = 0; c < 256; ++c) {
    shown[static_cast<std::size_t>(c)] =
        c == '@' || c < 32 || c == 127 ? '?' : static_cast<char>(c);
  }
  return shown;
}
constexpr std::array<char, 256> kShown = MakeShown();

// `text` cut to `width` characters or filled up with blanks, neutralised.
char* PutCell(char* at, std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  for (const char c : text) *at++ = kShown[static_cast<unsigned char>(c)];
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
  for (const char c : text) *cell++ = kShown[static_cast<unsigned char>(c)];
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

struct Totals {
  std::int64_t calls = 0;
  std::int64_t minutes = 0;
  std::int64_t messages = 0;
  std::int64_t uploads = 0;
  std::int64_t downloads = 0;
  std::int64_t carrierDrops = 0;
  std::int64_t newUsers = 0;
};

void Centred(BulletinText& out, std::string_view color, std::string_view text) {
  const Margins margins = CentringMargins(text.size());
  out.Bar();
  out.Add(color);
  out.Blanks(margins.left);
  out.Add(text);
  out.Blanks(margins.right);
  out.Bar();
}

void Heading(BulletinText& out, const Config& c, TimeMode timeMode) {
  out.Bar();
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
    out.Add(part);
  }
  out.Bar();
}

std::string FirstTotals(const ColorSet& k, const Totals& t) {
  // Floor division keeps the rest of a negative total between 0 and 59.
  std::int64_t hours = t.minutes / 60;
  if (t.minutes % 60 < 0) hours -= 1;
  const std::int64_t rest = t.minutes - 60 * hours;
  std::string body(k.white);
  body += " System Time: ";
  body += k.yellow;
  body += RightAligned(Number(hours), 2) + " ";
  body += k.cyan;
  body += "hour(s)";
  body += k.white;
  body += ", and ";
  body += k.yellow;
  body += RightAligned(Number(rest), 2) + " ";
  body += k.cyan;
  body += "minute(s)   ";
  body += k.white;
  body += "Calls: ";
  body += k.yellow;
  body += LeftAligned(Number(t.calls), 4) + "      ";
  body += k.white;
  body += "NewUsers: ";
  body += k.yellow;
  body += LeftAligned(Number(t.newUsers), 4) + " ";
  return body;
}

std::string SecondTotals(const ColorSet& k, const Totals& t) {
  std::string body(k.white);
  body += "     UpLoads: ";
  body += k.yellow;
  body += LeftAligned(Number(t.uploads), 4) + "   ";
  body += k.white;
  body += "DownLoads: ";
  body += k.yellow;
  body += LeftAligned(Number(t.downloads), 4) + "      ";
  body += k.white;
  body += "Messages: ";
  body += k.yellow;
  body += LeftAligned(Number(t.messages), 4) + "  ";
  body += k.white;
  body += "Drop Carrier: ";
  body += k.yellow;
  body += LeftAligned(Number(t.carrierDrops), 4) + " ";
  return body;
}

}  // namespace

Margins CentringMargins(std::size_t length) {
  if (length >= kInnerWidth) return {};
  const std::size_t p = 38 - length / 2;
  Margins margins{p, p + 1};
  if (p + length + p + 1 > kInnerWidth) margins.left -= 1;
  return margins;
}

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
  const ColorSet& colors = IsWildcat(config) ? kWildcatColors : kPcboardColors;
  BulletinText out(config, colors);
  const RowFrame frame(config);
  const std::size_t rows = count.value_or(0);
  out.Reserve(4096 + 2 * config.title.size() + dateLine.size() + rows * frame.widest);
  out.Line("@CLS@");
  BoxTop(out);
  Centred(out, config.titleColor, std::string_view(config.title).substr(0, kTitleWidth));
  out.Add(colors.white);
  out.EndLine();
  Centred(out, colors.red, dateLine);
  out.Add(colors.white);
  out.EndLine();
  BoxDivider(out);
  Heading(out, config, timeMode);
  out.Add(colors.white);
  out.EndLine();
  if (count) {
    TableTop(out);
    Totals totals;
    // The rows go straight into room made for the widest, which is then cut to what they took.
    std::string& text = out.text();
    const std::size_t start = text.size();
    text.resize(start + rows * frame.widest);
    char* at = text.data() + start;
    forEachCaller([&](const CallerRecordView& record) {
      at = PutRow(at, frame, timeMode, record);
      totals.calls += record.calls;
      totals.minutes += record.minutes;
      totals.messages += record.messages;
      totals.uploads += record.uploads;
      totals.downloads += record.downloads;
      totals.carrierDrops += record.carrierDropped;
      totals.newUsers += record.newUser;
    });
    text.resize(static_cast<std::size_t>(at - text.data()));
    TableBottom(out);
    BoxTop(out);
    out.Framed(FirstTotals(colors, totals), Ending::Bare);
    out.Framed(SecondTotals(colors, totals), Ending::Bare);
  } else {
    BoxDivider(out);
    out.Framed(std::string(colors.red) + std::string(noCallers), Ending::White);
  }
  BoxBottom(out);
  out.Line(IsWildcat(config) ? "@PAUSE@" : "@MORE@");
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

BoardCodes CodesOf(const Config& config) {
  const ColorSet& colors = IsWildcat(config) ? kWildcatColors : kPcboardColors;
  return {colors.yellow, colors.white, colors.red, colors.cyan,
          IsWildcat(config) ? "@PAUSE@" : "@MORE@"};
}

std::string BoxLine(char left, char join, char right, std::initializer_list<int> groups) {
  std::string line(1, left);
  bool first = true;
  for (const int width : groups) {
    if (!first) line += join;
    line.append(static_cast<std::size_t>(width), '\xC4');
    first = false;
  }
  line += right;
  return line;
}

std::string NeutralizedCell(std::string_view cell) {
  std::string text(cell.size(), ' ');
  PutCell(text.data(), cell, cell.size());
  return text;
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
