#pragma once
// The board's calls as bar charts, in one bulletin of the day's bulletin's frame, colours and pause
// code: calls per day over a period, a line a day with its date, its bar and its count; calls per
// weekday, Monday to Sunday, each the sum of the period's days of that weekday; and the period's
// callers, calls and minutes. A bar's length is in proportion to the busiest day's (or
// weekday's), in code page 437 blocks. The days are added one at a time, in any order.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "daily/caller_record.h"
#include "report/period.h"

namespace tally {

// The widest a bar gets, in columns: the busiest day's. A bar ends in a half block where its
// length is nearer an odd number of half columns.
inline constexpr std::size_t kBarWidth = 54;

struct CallChart {
  explicit CallChart(const Period& period);

  Period period;
  // The calls of each day of the period, first to last, as SumCallers sums them: 0 for a day
  // nobody called.
  std::vector<std::int64_t> calls;
};

// Adds a stored day's caller records (65 bytes each) to its day; a day outside the period adds
// nothing.
void AddDay(CallChart& chart, int dayNumber, std::string_view records);

// The calls of each weekday over the period, Monday first.
std::array<std::int64_t, 7> CallsPerWeekday(const CallChart& chart);

// A bar of `calls` where `busiest` fills kBarWidth columns: full blocks (0xDB), a left half block
// (0xDD) for the half column left over, blanks up to kBarWidth. A day of any call has half a
// column at least, so that it never looks like a day of none; none, or fewer, has no bar.
std::string Bar(std::int64_t calls, std::int64_t busiest);

// The bulletin. `totals` are the period's, each caller counted once (CallerTally::Totals). A
// period nobody called shows a line saying so in place of the charts.
std::string BuildChartBulletin(const Config& config, const CallChart& chart,
                               const CallerTotals& totals);

}  // namespace tally
