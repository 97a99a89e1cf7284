#pragma once
// Whole bulletins as a test expects them, built here line by line from the layout a caller sees
// (never by the program's own code): the colors of the board, the centred title and date, the
// caller rows and the totals, each already at the width it is shown in.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "support/board_colors.h"

namespace tally::test {

// The box's vertical bar, `n` of its horizontal line, `n` blanks.
inline const std::string kBar = "\xB3";
std::string H(int n);
std::string Blanks(int n);
// `text` cut to `width` characters or filled up with blanks.
std::string Fit(std::string_view text, std::size_t width);
// The lines, each followed by CR LF.
std::string Joined(const std::vector<std::string>& lines);

// One caller row, each cell at its full width: name and from 21, time or speed 5, calls 5,
// minutes 4, messages, uploads and downloads 3, stat 4.
struct BulletinRow {
  std::string name, from, timeOrBaud, calls, minutes, messages, uploads, downloads, stat;
};

// The totals box's fields: hours and the minutes past them 2 wide, right-aligned; the others 4
// wide, left-aligned. A wider number widens its line.
struct BulletinTotals {
  std::string hours, rest, calls, newUsers, uploads, downloads, messages, drops;
};

// The greeting of the first caller, with its margins.
inline const std::string kCentredGreeting =
    Blanks(14) + "Congratulations!  You are the First Caller Today!" + Blanks(14);

// The whole bulletin. `centredTitle` and `centredDate` hold their margins (77 characters when they
// fit); no rows stands for `centredNoCallers` (the greeting of the first caller, or the reports'
// line for a day nobody called), which has no totals.
std::string ExpectedBulletin(const BoardColors& colors, std::string_view centredTitle,
                             std::string_view centredDate, TimeMode timeMode,
                             const std::vector<BulletinRow>& rows,
                             const BulletinTotals& totals = {},
                             std::string_view centredNoCallers = kCentredGreeting);

// One row of the reports' "Top callers", each cell at its full width: rank 4 ("  1."), name and
// from 21, calls 5, minutes 6, messages 5, uploads 4, downloads 4.
struct TopRow {
  std::string rank, name, from, calls, minutes, messages, uploads, downloads;
};

// Its totals line: the two text cells at 21, the numbers at the widths of the rows'.
struct TopTotals {
  std::string callers, days, calls, minutes, messages, uploads, downloads;
};

// The line that stands in for the top callers' table, or the charts, when nobody called in the
// period, with its margins.
inline const std::string kCentredNoCalls = Blanks(24) + "No one called in these days." + Blanks(25);

// The whole "Top callers" bulletin; no rows stands for `centredNone`, the line that nobody called
// in the period (or uploaded, and so on).
std::string ExpectedTopBulletin(const BoardColors& colors, std::string_view centredTitle,
                                std::string_view centredHeading, const std::vector<TopRow>& rows,
                                const TopTotals& totals = {},
                                std::string_view centredNone = kCentredNoCalls);

// One line of a chart of calls: the day ("Tue 12-22-2026") or weekday at 14, the bar at 54 and the
// count at 7.
struct ChartRow {
  std::string label, bar, count;
};

// `full` full blocks, a left half block when `half`, and blanks up to the bar's 54 columns.
std::string ChartBar(int full, bool half = false);

// The totals line of a chart, each number as it is shown, and the blanks left and right of them.
struct ChartTotals {
  int left = 0;
  std::string callers, calls, minutes, days;
  int right = 0;
};

// The whole chart bulletin: the days, then the weekdays under their own heading, then the totals.
// No days stands for the line that nobody called in the period (without the weekdays' heading).
std::string ExpectedChartBulletin(const BoardColors& colors, std::string_view centredTitle,
                                  std::string_view centredDaysHeading,
                                  const std::vector<ChartRow>& days,
                                  std::string_view centredWeekdaysHeading = {},
                                  const std::vector<ChartRow>& weekdays = {},
                                  const ChartTotals& totals = {});

}  // namespace tally::test
