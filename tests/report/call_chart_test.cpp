#include "report/call_chart.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/calendar.h"
#include "daily/caller_record.h"
#include "support/board_colors.h"
#include "support/byte_diff.h"
#include "support/daily_fixture.h"
#include "support/expected_bulletin.h"

namespace tally {
namespace {

using test::Blanks;
using test::ChartBar;
using test::Records;

int Dec(int day) {
  return DayNumber({2026, 12, day});
}

// Nine days from Monday the 14th to Tuesday the 22nd, summed by hand: 5 calls on the 14th (two
// callers), 1 on the 15th, 7 on Sunday the 20th, 4 on the 21st and 2 on the 22nd; the days
// before and after the period add nothing.
TEST(CallChartTest, SumsEachDayOfThePeriodAndEachWeekdayMondayFirst) {
  CallChart chart({Dec(14), Dec(22)});
  AddDay(chart, Dec(13), Records({{.name = "Early", .calls = 9}}));
  AddDay(chart, Dec(14), Records({{.name = "Ann", .calls = 2}, {.name = "Bob", .calls = 3}}));
  AddDay(chart, Dec(15), Records({{.name = "Ann", .calls = 1, .minutes = 40}}));
  AddDay(chart, Dec(20), Records({{.name = "Cy", .calls = 7}}));
  AddDay(chart, Dec(21), Records({{.name = "Ann", .calls = 4}}));
  AddDay(chart, Dec(22), Records({{.name = "Bob", .calls = 2}}));
  AddDay(chart, Dec(23), Records({{.name = "Late", .calls = 9}}));
  EXPECT_EQ(chart.calls, (std::vector<std::int64_t>{5, 1, 0, 0, 0, 0, 7, 4, 2}));
  // Monday (the 14th and 21st), Tuesday (15th, 22nd), Wednesday to Saturday, Sunday (20th).
  EXPECT_EQ(CallsPerWeekday(chart), (std::array<std::int64_t, 7>{9, 3, 0, 0, 0, 0, 7}));
}

// A bar is in half columns, rounded to the nearest, the busiest's 54 columns long; a day of any
// call has half a column at least, and none (or a damaged count below 0) has no bar.
TEST(CallChartTest, ABarIsInProportionToTheBusiestInHalfColumns) {
  const struct {
    std::int64_t calls, busiest;
    int full;
    bool half;
  } rows[] = {
      {0, 5, 0, false},           // no call
      {-3, 5, 0, false},          // a damaged count
      {5, 0, 0, false},           // no busiest day
      {1, 1, 54, false},          // the busiest, of 1 call
      {5, 5, 54, false},          // the busiest
      {40000, 40000, 54, false},  // the busiest, of 40,000 calls
      {1, 40000, 0, true},        // 0.0027 half columns: still a day of a call
      {20000, 40000, 27, false},  // half the busiest
      {3, 4, 40, true},           // 81 half columns
      {1, 4, 13, true},           // 27 half columns
      {3, 216, 1, false},         // 1.5 half columns round up to 2
      {2, 217, 0, true},          // 0.995 half columns round to 1
      {3, 217, 0, true},          // 1.49 half columns round down to 1
      {4, 217, 1, false},         // 1.99 half columns round to 2
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.calls) + " of " + std::to_string(row.busiest));
    EXPECT_EQ(Bar(row.calls, row.busiest), ChartBar(row.full, row.half));
  }
}

// The whole bulletin as a caller of either board sees it: the title, the days with their bars and
// counts (Sunday the 20th nobody called), the weekdays Monday first, and the period's totals; or,
// when nobody called in the period, the line that says so.
TEST(CallChartTest, TheWholeBulletinOnEitherBoardWithCallsAndWithout) {
  CallChart chart({Dec(20), Dec(22)});
  chart.calls = {0, 1, 4};
  const CallerTotals totals = {.callers = 2, .calls = 5, .minutes = 52};
  const std::vector<test::ChartRow> days = {
      {"Sun 12-20-2026", ChartBar(0), "      0"},
      {"Mon 12-21-2026", ChartBar(13, true), "      1"},
      {"Tue 12-22-2026", ChartBar(54), "      4"},
  };
  const std::vector<test::ChartRow> weekdays = {
      {"Monday        ", ChartBar(13, true), "      1"},
      {"Tuesday       ", ChartBar(54), "      4"},
      {"Wednesday     ", ChartBar(0), "      0"},
      {"Thursday      ", ChartBar(0), "      0"},
      {"Friday        ", ChartBar(0), "      0"},
      {"Saturday      ", ChartBar(0), "      0"},
      {"Sunday        ", ChartBar(0), "      0"},
  };
  const std::string daysHeading =
      Blanks(7) + "Calls per Day from December 20th, 2026 to December 22nd, 2026" + Blanks(9);
  const std::string weekdaysHeading =
      Blanks(5) + "Calls per Weekday from December 20th, 2026 to December 22nd, 2026" + Blanks(7);
  for (const test::Board board : {test::Board::Pcboard, test::Board::Wildcat}) {
    SCOPED_TRACE(board == test::Board::Pcboard ? "PCBoard" : "Wildcat");
    const test::BoardColors colors = test::ColorsOf(board);
    Config config;
    config.title = "The Lantern Room BBS";
    config.boardType = board == test::Board::Pcboard ? "PCBOARD" : "wildcat";
    config = test::WithColorLines(config, colors);
    const std::string title = Blanks(28) + "The Lantern Room BBS" + Blanks(29);
    EXPECT_TRUE(test::SameBytes(
        test::ExpectedChartBulletin(colors, title, daysHeading, days, weekdaysHeading, weekdays,
                                    {15, "2", "5", "52", "3", 17}),
        BuildChartBulletin(config, chart, totals)));
    chart.calls = {0, 0, 0};
    EXPECT_TRUE(test::SameBytes(test::ExpectedChartBulletin(colors, title, daysHeading, {}),
                                BuildChartBulletin(config, chart, {})));
    chart.calls = {0, 1, 4};
  }
}

}  // namespace
}  // namespace tally
