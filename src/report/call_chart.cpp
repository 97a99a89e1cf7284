#include "report/call_chart.h"

#include <algorithm>

#include "common/calendar.h"
#include "daily/bulletin_text.h"
#include "daily/date_line.h"

namespace tally {

namespace {

// The day or weekday, its bar and its count; with the bars between them, the 77 columns.
constexpr std::size_t kLabelWidth = 14;  // "Tue 12-22-2026"
constexpr std::size_t kCountWidth = 7;   // a weekday of a year of 40,000 calls a day
constexpr std::array<std::size_t, 3> kColumns = {kLabelWidth, kBarWidth, kCountWidth};
static_assert(kLabelWidth + kBarWidth + kCountWidth + 2 == kInnerWidth);

constexpr char kFullBlock = '\xDB';
// The left half: a bar grows from the left, so its last half column joins the blocks before it.
constexpr char kLeftHalfBlock = '\xDD';

constexpr std::string_view kNoCalls = "No one called in these days.";

// Monday first, as the week of the chart runs.
int MondayFirst(int weekday) {
  return (weekday + 6) % 7;
}

std::int64_t Busiest(const auto& calls) {
  std::int64_t busiest = 0;
  for (const std::int64_t day : calls) busiest = std::max(busiest, day);
  return busiest;
}

}  // namespace

CallChart::CallChart(const Period& period)
    : period(period), calls(static_cast<std::size_t>(period.days()), 0) {}

void AddDay(CallChart& chart, int dayNumber, std::string_view records) {
  if (dayNumber < chart.period.first || dayNumber > chart.period.last) return;
  chart.calls[static_cast<std::size_t>(dayNumber - chart.period.first)] +=
      SumCallers(records).calls;
}

std::array<std::int64_t, 7> CallsPerWeekday(const CallChart& chart) {
  std::array<std::int64_t, 7> weekdays{};
  for (std::size_t i = 0; i < chart.calls.size(); ++i) {
    const int day = chart.period.first + static_cast<int>(i);
    weekdays[static_cast<std::size_t>(MondayFirst(Weekday(DateOfDay(day))))] += chart.calls[i];
  }
  return weekdays;
}

std::string Bar(std::int64_t calls, std::int64_t busiest) {
  std::string bar;
  if (calls > 0 && busiest > 0) {
    // Half columns, rounded to the nearest. The products stay far inside 64 bits: a year's
    // weekday of 32767 callers of 32767 calls each a day is below 2^39.
    constexpr std::int64_t kHalves = 2 * static_cast<std::int64_t>(kBarWidth);
    const std::int64_t halves =
        std::max<std::int64_t>(1, (2 * calls * kHalves + busiest) / (2 * busiest));
    bar.assign(static_cast<std::size_t>(halves / 2), kFullBlock);
    if (halves % 2 == 1) bar += kLeftHalfBlock;
  }
  return LeftAligned(bar, kBarWidth);
}

std::string BuildChartBulletin(const Config& c, const CallChart& chart,
                               const CallerTotals& totals) {
  BulletinText out(c);
  const BoardCodes& k = out.codes();
  const std::string period = PeriodInWords(chart.period);
  const auto count = [](std::int64_t calls) {
    return RightAligned(std::to_string(calls), kCountWidth);
  };
  out.Line("@CLS@");
  out.Frame(Edge::Top);
  out.Title();
  out.Centred(k.red, "Calls per Day " + period);
  if (totals.callers == 0) {
    out.Closing(k.red, kNoCalls);
    out.Line(k.pause);
    return std::move(out.text());
  }

  out.Frame(Edge::Top, kColumns);
  const std::int64_t busiestDay = Busiest(chart.calls);
  for (std::size_t i = 0; i < chart.calls.size(); ++i) {
    const platform::LocalTime date = DateOfDay(chart.period.first + static_cast<int>(i));
    out.Cells({{c.timeOrBaudColor, DayLabel(date)},
               {c.callsColor, Bar(chart.calls[i], busiestDay)},
               {c.callsColor, count(chart.calls[i])}});
  }
  out.Frame(Edge::Bottom, kColumns);

  out.Frame(Edge::Top);
  out.Centred(k.red, "Calls per Weekday " + period);
  out.Frame(Edge::Top, kColumns);
  const std::array<std::int64_t, 7> weekdays = CallsPerWeekday(chart);
  const std::int64_t busiestWeekday = Busiest(weekdays);
  for (std::size_t i = 0; i < weekdays.size(); ++i) {
    // Monday is weekday 1 of the calendar's count from Sunday.
    const std::string_view name = WeekdayName(static_cast<int>((i + 1) % 7));
    out.Cells({{c.timeOrBaudColor, LeftAligned(name, kLabelWidth)},
               {c.callsColor, Bar(weekdays[i], busiestWeekday)},
               {c.callsColor, count(weekdays[i])}});
  }
  out.Frame(Edge::Bottom, kColumns);

  out.Frame(Edge::Top);
  out.Centred({{k.white, "Callers: "},
               {k.yellow, std::to_string(totals.callers)},
               {k.white, "   Calls: "},
               {k.yellow, std::to_string(totals.calls)},
               {k.white, "   Minutes: "},
               {k.yellow, std::to_string(totals.minutes)},
               {k.white, "   Days: "},
               {k.yellow, std::to_string(chart.period.days())}});
  out.Frame(Edge::Bottom);
  out.Line(k.pause);
  return std::move(out.text());
}

}  // namespace tally
