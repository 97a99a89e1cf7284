#include "daily/bulletin.h"

#include <initializer_list>

#include "common/status_screen.h"
#include "daily/daily_database.h"
#include "daily/date_line.h"
#include "platform/paths.h"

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

// `left`, the groups of horizontal lines with `join` between them, `right`; one group of 77 is a
// plain box line, the table's column widths give its top and bottom.
std::string FrameLine(char left, char join, char right, std::initializer_list<int> groups) {
  std::string line(1, left);
  bool first = true;
  for (int width : groups) {
    if (!first) line += join;
    line.append(static_cast<std::size_t>(width), '\xC4');
    first = false;
  }
  line += right;
  return line;
}

constexpr std::initializer_list<int> kColumns = {21, 21, 5, 5, 4, 3, 3, 3, 4};

std::string BoxTop() {
  return FrameLine('\xDA', '\xC4', '\xBF', {77});
}
std::string BoxDivider() {
  return FrameLine('\xC3', '\xC4', '\xB4', {77});
}
std::string BoxBottom() {
  return FrameLine('\xC0', '\xC4', '\xD9', {77});
}
std::string TableTop() {
  return FrameLine('\xC3', '\xC2', '\xB4', kColumns);
}
std::string TableBottom() {
  return FrameLine('\xC0', '\xC1', '\xD9', kColumns);
}

// A field width is a minimum: a wider number widens its cell on this line rather than being cut.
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

// Names and places come from callers, and a damaged database can hold anything in the time of
// call; an "@" or a control byte there could start a board code.
std::string Neutralized(std::string_view cell) {
  std::string text(cell);
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '@' || byte < 32 || byte == 127) c = '?';
  }
  return text;
}

std::string StatCell(const CallerRecord& record) {
  std::string cell = "    ";
  if (record.newUser == 1) cell[1] = 'N';
  if (record.carrierDropped == 1) cell[2] = 'C';
  return cell;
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

// Whether a framed line ends by switching back to white; the table rows and totals do not.
enum class Ending { White, Bare };

class BulletinText {
 public:
  BulletinText(const Config& config, const ColorSet& colors) : config_(config), colors_(colors) {}

  void Line(std::string_view text) {
    text_ += text;
    text_ += "\r\n";
  }
  // A frame line in the frame colour, then white.
  void Frame(const std::string& line) {
    Line(config_.frameColor + line + std::string(colors_.white));
  }
  // "│", `body` (77 visible characters or more) and "│", each bar in the frame colour.
  void Framed(std::string_view body, Ending ending) {
    std::string line = Bar();
    line += body;
    line += Bar();
    if (ending == Ending::White) line += colors_.white;
    Line(line);
  }
  std::string Bar() const { return config_.frameColor + kVerticalBar; }
  std::string Take() { return std::move(text_); }

 private:
  const Config& config_;
  const ColorSet& colors_;
  std::string text_;
};

std::string Centred(std::string_view color, std::string_view text) {
  const Margins margins = CentringMargins(text.size());
  std::string body(color);
  body.append(margins.left, ' ');
  body += text;
  body.append(margins.right, ' ');
  return body;
}

std::string Heading(const Config& c, TimeMode timeMode) {
  return c.nameColor + "Name                  " + c.fromColor + "From                  " +
         c.timeOrBaudColor + (timeMode == TimeMode::TimeOfCall ? "Time  " : "Baud  ") +
         c.callsColor + "Calls " + c.minutesColor + "Time " + c.messagesColor + "Msg " +
         c.uploadsColor + "Ups " + c.downloadsColor + "Dns " + c.statColor + "Stat";
}

std::string Row(const Config& c, TimeMode timeMode, const CallerRecord& r) {
  const std::string bar = c.frameColor + kVerticalBar;
  const std::string timeOrBaud = timeMode == TimeMode::TimeOfCall
                                     ? Neutralized(FitText(r.timeOfCall, kTimeWidth))
                                     : SpeedCell(r.baud);
  return bar + c.nameColor + Neutralized(FitText(r.name, kNameWidth)) + bar + c.fromColor +
         Neutralized(FitText(r.from, kFromWidth)) + bar + c.timeOrBaudColor + timeOrBaud + bar +
         c.callsColor + RightAligned(Number(r.calls), 5) + bar + c.minutesColor +
         RightAligned(Number(r.minutes), 4) + bar + c.messagesColor +
         RightAligned(Number(r.messages), 3) + bar + c.uploadsColor +
         RightAligned(Number(r.uploads), 3) + bar + c.downloadsColor +
         RightAligned(Number(r.downloads), 3) + bar + c.statColor + StatCell(r) + bar;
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
  if (baud == 0) return "Local";
  std::string text = Number(baud);
  // Thousands and millions are rounded toward zero: a negative speed shows its positive's digits.
  if (text.size() > 5) text = Number(baud / 1000) + "K";
  if (text.size() > 5) text = Number(baud / 1000000) + "M";
  return RightAligned(text, 5);
}

std::string BuildBulletin(const Config& config, TimeMode timeMode, std::string_view dateLine,
                          const std::optional<std::vector<CallerRecord>>& callers,
                          std::string_view noCallers) {
  const ColorSet& colors = IsWildcat(config) ? kWildcatColors : kPcboardColors;
  BulletinText out(config, colors);
  out.Line("@CLS@");
  out.Frame(BoxTop());
  out.Framed(Centred(config.titleColor, std::string_view(config.title).substr(0, kTitleWidth)),
             Ending::White);
  out.Framed(Centred(colors.red, dateLine), Ending::White);
  out.Frame(BoxDivider());
  out.Framed(Heading(config, timeMode), Ending::White);
  if (callers) {
    out.Frame(TableTop());
    Totals totals;
    for (const CallerRecord& record : *callers) {
      out.Line(Row(config, timeMode, record));
      totals.calls += record.calls;
      totals.minutes += record.minutes;
      totals.messages += record.messages;
      totals.uploads += record.uploads;
      totals.downloads += record.downloads;
      totals.carrierDrops += record.carrierDropped;
      totals.newUsers += record.newUser;
    }
    out.Frame(TableBottom());
    out.Frame(BoxTop());
    out.Framed(FirstTotals(colors, totals), Ending::Bare);
    out.Framed(SecondTotals(colors, totals), Ending::Bare);
  } else {
    out.Frame(BoxDivider());
    out.Framed(std::string(colors.red) + std::string(noCallers), Ending::White);
  }
  out.Frame(BoxBottom());
  out.Line(IsWildcat(config) ? "@PAUSE@" : "@MORE@");
  return out.Take();
}

BoardCodes CodesOf(const Config& config) {
  const ColorSet& colors = IsWildcat(config) ? kWildcatColors : kPcboardColors;
  return {colors.yellow, colors.white, colors.red, colors.cyan,
          IsWildcat(config) ? "@PAUSE@" : "@MORE@"};
}

std::string BoxLine(char left, char join, char right, std::initializer_list<int> groups) {
  return FrameLine(left, join, right, groups);
}

std::string NeutralizedCell(std::string_view cell) {
  return Neutralized(cell);
}

void WriteBulletin(RunState& state) {
  ShowStatus(state.screen, " Creating \"Who Called Today...\"");
  const std::string dateLine = BuildDateLine(state.today);
  if (!state.session.notToday && !state.database) {
    state.database =
        state.Open(platform::HomeFile(state.homeDir, "TALLYDAY.DAT"), platform::OpenMode::Records);
    state.database->Lock();
  }
  auto bulletin = state.OpenReplacement(state.config.bulletinPath);
  // Read once the bulletin is open: from here on every failure names the bulletin's path.
  // A run that merged nothing (a caller who hung up at the login prompt, a repeated run) still
  // lists the day's callers: the greeting is only for a day nobody has called yet.
  std::optional<std::vector<CallerRecord>> callers;
  if (HasSessionOfToday(state.session)) {
    callers = ReadCallers(*state.database);
  } else if (state.database) {
    callers = ReadCallersOfDay(*state.database, state.today);
  }
  bulletin->Write(BuildBulletin(state.config, state.timeMode, dateLine, callers));
  bulletin->Commit();
  bulletin.reset();
  state.database.reset();
  ShowStatus(state.screen, " Done.  Exiting TallyDay...");
}

}  // namespace tally
