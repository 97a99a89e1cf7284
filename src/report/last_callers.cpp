#include "report/last_callers.h"

#include <algorithm>
#include <array>

#include "common/upper_case.h"
#include "daily/bulletin.h"
#include "daily/bulletin_text.h"
#include "report/period.h"

namespace tally {

namespace {

// Number, name, from, speed (or time of call), day and the time of the call; with the bars
// between them, the 77 columns of the day's bulletin.
constexpr std::size_t kDayWidth = 14;    // "Tue 12-22-2026"
constexpr std::size_t kCalledWidth = 7;  // " 14:32 "
constexpr std::array<std::size_t, 6> kColumns = {4, kNameWidth, kFromWidth,
                                                 5, kDayWidth,  kCalledWidth};
static_assert(4 + kNameWidth + kFromWidth + 5 + kDayWidth + kCalledWidth + 5 == kInnerWidth);

constexpr std::string_view kNobodyYet = "No one has called yet.";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int TwoDigits(std::string_view text) {
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// "14:32", of the minute of the day.
std::string ClockTime(int minute) {
  const int hours = minute / 60;
  const int minutes = minute % 60;
  return {static_cast<char>('0' + hours / 10), static_cast<char>('0' + hours % 10), ':',
          static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10)};
}

// A caller's name as calls of one minute are ordered by it: upper-cased, its bytes compared as
// unsigned codes, as the top callers' names are.
bool NameBefore(const LastCall& a, const LastCall& b) {
  return UpperCase(a.caller.name) < UpperCase(b.caller.name);
}

}  // namespace

std::optional<int> MinuteOfCall(std::string_view timeOfCall) {
  // PCBoard writes four digits and a blank; Wildcat five characters.
  if (timeOfCall.size() == kTimeWidth && timeOfCall.back() == ' ') timeOfCall.remove_suffix(1);
  const bool pcboard = timeOfCall.size() == 4 && IsDigit(timeOfCall[2]) && IsDigit(timeOfCall[3]);
  const bool wildcat = timeOfCall.size() == 5 && timeOfCall[2] == ':' && IsDigit(timeOfCall[3]) &&
                       IsDigit(timeOfCall[4]);
  if ((!pcboard && !wildcat) || !IsDigit(timeOfCall[0]) || !IsDigit(timeOfCall[1])) {
    return std::nullopt;
  }
  const int hours = TwoDigits(timeOfCall);
  const int minutes = TwoDigits(timeOfCall.substr(pcboard ? 2 : 3));
  if (hours > 23 || minutes > 59) return std::nullopt;
  return hours * 60 + minutes;
}

void LastCallers::AddDay(const platform::LocalTime& date, std::string_view records) {
  if (Full()) return;
  std::vector<LastCall> day;
  for (std::size_t at = 0; records.size() - at >= kRecordSize; at += kRecordSize) {
    LastCall call{date, DecodeCallerRecord(records.substr(at, kRecordSize)), std::nullopt};
    call.minute = MinuteOfCall(call.caller.timeOfCall);
    day.push_back(std::move(call));
  }
  // Newest first; a time that is no time after every time.
  std::stable_sort(day.begin(), day.end(), [](const LastCall& a, const LastCall& b) {
    const int x = a.minute.value_or(-1);
    const int y = b.minute.value_or(-1);
    if (x != y) return x > y;
    return NameBefore(a, b);
  });
  const std::size_t kept = std::min(day.size(), count_ - calls_.size());
  calls_.insert(calls_.end(), std::make_move_iterator(day.begin()),
                std::make_move_iterator(day.begin() + static_cast<std::ptrdiff_t>(kept)));
}

std::string BuildLastBulletin(const Config& c, TimeMode timeMode,
                              const std::vector<LastCall>& calls) {
  BulletinText out(c);
  const BoardCodes& k = out.codes();
  out.Line("@CLS@");
  out.Frame(Edge::Top);
  out.Title();
  const std::string heading = calls.empty() ? std::string("The Last Callers")
                              : calls.size() == 1
                                  ? std::string("The Last Caller")
                                  : "The Last " + std::to_string(calls.size()) + " Callers";
  out.Centred(k.red, heading);
  out.Frame(Edge::Divider);
  out.Framed(c.statColor + "No.  " + c.nameColor + "Name" + std::string(18, ' ') + c.fromColor +
             "From" + std::string(18, ' ') + c.timeOrBaudColor +
             (timeMode == TimeMode::TimeOfCall ? "Time  " : "Baud  ") + c.callsColor + "Day" +
             std::string(12, ' ') + c.minutesColor + "Called ");
  if (calls.empty()) {
    out.Closing(k.red, kNobodyYet);
    out.Line(k.pause);
    return std::move(out.text());
  }
  out.Frame(Edge::Top, kColumns);
  std::size_t number = 0;
  for (const LastCall& call : calls) {
    const CallerRecord& r = call.caller;
    // As the day's bulletin shows its cells: a caller's texts neutralised, a wide speed widening
    // its cell.
    const std::string speed = timeMode == TimeMode::TimeOfCall
                                  ? NeutralizedCell(FitText(r.timeOfCall, kTimeWidth))
                                  : SpeedCell(r.baud);
    const std::string time =
        call.minute ? ClockTime(*call.minute) : NeutralizedCell(FitText(r.timeOfCall, kTimeWidth));
    out.Cells({{c.statColor, RightAligned(std::to_string(++number), 3) + "."},
               {c.nameColor, NeutralizedCell(FitText(r.name, kNameWidth))},
               {c.fromColor, NeutralizedCell(FitText(r.from, kFromWidth))},
               {c.timeOrBaudColor, speed},
               {c.callsColor, DayLabel(call.date)},
               {c.minutesColor, " " + time + " "}});
  }
  out.Frame(Edge::Bottom, kColumns);
  out.Line(k.pause);
  return std::move(out.text());
}

}  // namespace tally
