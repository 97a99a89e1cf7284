/*
 * Tests the ranking of callers over several days and the bulletin written from it. Records turns a
 * list of callers into one day's bytes, CallerTally::AddDay merges each day into running sums, and
 * Top picks the leaders by one Measure together with the totals of the whole period.
 * BuildTopBulletin then lays such a result out as text for one board, and some tests hand it a
 * result written out by hand, so that the layout is checked apart from the tally. The order of the
 * AddDay calls matters, because a caller keeps the name of the first day and the city of a later
 * one.
 */
#include "report/top_callers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "common/calendar.h"
#include "daily/caller_record.h"
#include "report/report_command_line.h"
#include "support/board_colors.h"
#include "support/byte_diff.h"
#include "support/daily_fixture.h"
#include "support/expected_bulletin.h"
#include "support/fixed_clock.h"

namespace tally {
namespace {

using test::Blanks;
using test::Fit;
using test::Records;
using test::SameBytes;

// Two days overlap in three callers, each spelled differently on the second day, so a wrong match
// shows up as a wrong caller count. The ranking then needs all three keys: Ann Lee, Al and Dee
// have 3 calls each, Ann's 15 minutes beat the others' 10, and Al precedes Dee by name alone
// although Dee was added first.
TEST(TopCallersTest, RanksByCallsThenMinutesThenNameOverCallersMatchedAsTheDatabaseDoes) {
  const std::string first = Records({
      {.name = "Ann Lee", .from = "Ames, IA", .calls = 2, .minutes = 10, .messages = 1},
      {.name = "BOB KING", .calls = 2, .minutes = 30, .uploads = 2},
      {.name = "Cy", .calls = 1, .minutes = 50},
      {.name = "Christopher Montgomery-Smith", .calls = 1, .minutes = 1},
      {.name = "M\x81ller", .calls = 1, .minutes = 2},
  });
  // The long name agrees with the first day's, case aside, for its first 23 characters and differs
  // only after them, so the two match only if the tail is ignored. The bytes 0x81 and 0x9A must
  // fold together as one letter in two cases, which plain ASCII upper-casing would not do.
  const std::string second = Records({
      {.name = "ann lee", .from = "Boone, IA", .calls = 1, .minutes = 5, .downloads = 4},
      {.name = "Dee", .calls = 3, .minutes = 10},
      {.name = "Al", .calls = 3, .minutes = 10},
      {.name = "CHRISTOPHER MONTGOMERY-JONES", .calls = 1, .minutes = 1},
      {.name = "M\x9ALLER", .calls = 1, .minutes = 2},
  });
  CallerTally tally;
  tally.AddDay(first);
  tally.AddDay(second);
  // The limit of 4 cuts off Cy, whose 50 minutes are the most of anyone: minutes only break ties
  // between equal calls.
  const TopCallers top = tally.Top(Measure::Calls, 4);
  const struct {
    std::string name, from;
    std::int64_t calls, minutes;
  } expected[] = {
      {"Ann Lee", "Boone, IA", 3, 15},  // the first day's name, the last's city
      {"Al", "", 3, 10},                // then the name decides
      {"Dee", "", 3, 10},
      {"BOB KING", "", 2, 30},
  };
  // This has to stop the test on failure, since the loop below indexes four entries.
  ASSERT_EQ(top.ranked.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].name);
    // Ranked text comes back already fitted to its column, so the expected text goes through
    // FitText too.
    EXPECT_EQ(top.ranked[i].name, FitText(expected[i].name, kNameWidth));
    EXPECT_EQ(top.ranked[i].from, FitText(expected[i].from, kFromWidth));
    EXPECT_EQ(top.ranked[i].calls, expected[i].calls);
    EXPECT_EQ(top.ranked[i].minutes, expected[i].minutes);
  }
  EXPECT_EQ(top.ranked[0].messages, 1);
  EXPECT_EQ(top.ranked[0].downloads, 4);
  // Every caller counts in the totals, ranked or not; the two long names are one caller.
  EXPECT_EQ(top.totals.callers, 7);
  // The first day has 2+2+1+1+1 = 7 calls and the second 1+3+3+1+1 = 9, which makes 16, while the
  // four ranked callers have only 11 of them.
  EXPECT_EQ(top.totals.calls, 16);
  EXPECT_EQ(top.totals.minutes, 121);
  EXPECT_EQ(top.totals.uploads, 2);
  // A limit above the number of callers gives them all, without padding the list; an empty tally
  // gives an empty list.
  EXPECT_EQ(tally.Top(Measure::Calls, 100).ranked.size(), 7u);
  EXPECT_TRUE(CallerTally().Top(Measure::Calls, 10).ranked.empty());
}

// Three days of five callers, summed by hand:
//           calls minutes messages uploads downloads
//   Ann Lee     2      30        2       0         4
//   Bob King    2      20        0       1         0
//   cy          2      30        2       1         0
//   Dee         2      30        1       1         4
//   Al          1      30        2       0         0
// Each measure ranks by itself, then by calls, then by the upper-cased name ("cy" as CY, before
// DEE, though a lower-case c is after D); calls rank by minutes before the name; and a caller
// with none of the measure is not ranked.
TEST(TopCallersTest, EachMeasureRanksByItselfThenCallsThenTheUpperCasedName) {
  CallerTally tally;
  tally.AddDay(Records({
      {.name = "Ann Lee", .calls = 1, .minutes = 20, .messages = 2, .downloads = 3},
      {.name = "Bob King", .calls = 2, .minutes = 20, .uploads = 1},
      {.name = "cy", .calls = 1, .minutes = 5, .messages = 2},
  }));
  tally.AddDay(Records({
      {.name = "ANN LEE", .calls = 1, .minutes = 10, .downloads = 1},
      {.name = "Dee", .calls = 2, .minutes = 30, .messages = 1, .uploads = 1, .downloads = 4},
      {.name = "Al", .calls = 1, .minutes = 30, .messages = 2},
  }));
  // The upper-case spelling comes last, yet the names expected below say "cy", as the first day
  // that had this caller wrote it.
  tally.AddDay(Records({{.name = "CY", .calls = 1, .minutes = 25, .uploads = 1}}));
  // The uploads row shows that minutes break ties only for calls: Bob King, cy and Dee each have 1
  // upload and 2 calls, and Bob comes first by name despite his 20 minutes against their 30.
  const struct {
    const char* what;
    Measure measure;
    std::vector<std::string> names;
  } rows[] = {
      {"calls", Measure::Calls, {"Ann Lee", "cy", "Dee", "Bob King", "Al"}},
      {"minutes", Measure::Minutes, {"Ann Lee", "cy", "Dee", "Al", "Bob King"}},
      {"messages", Measure::Messages, {"Ann Lee", "cy", "Al", "Dee"}},
      {"uploads", Measure::Uploads, {"Bob King", "cy", "Dee"}},
      {"downloads", Measure::Downloads, {"Ann Lee", "Dee"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const TopCallers top = tally.Top(row.measure, 10);
    std::vector<std::string> names;
    for (const RankedCaller& caller : top.ranked) names.push_back(caller.name);
    std::vector<std::string> expected;
    for (const std::string& name : row.names) expected.push_back(FitText(name, kNameWidth));
    EXPECT_EQ(names, expected);
    // The first two only, and the totals of every caller all the same.
    const TopCallers two = tally.Top(row.measure, 2);
    // Two is the largest limit that every row can fill, as only two callers have any downloads.
    ASSERT_EQ(two.ranked.size(), 2u);
    EXPECT_EQ(two.ranked[1].name, expected[1]);
    // The parentheses keep the commas inside the braces from being read as further arguments of
    // the macro.
    EXPECT_EQ(two.totals, (CallerTotals{.callers = 5,
                                        .calls = 9,
                                        .minutes = 140,
                                        .messages = 7,
                                        .uploads = 3,
                                        .downloads = 8}));
  }
  // A ranked caller carries all its sums, not just the measure it was ranked by.
  const TopCallers top = tally.Top(Measure::Uploads, 1);
  EXPECT_EQ(top.ranked[0].calls, 2);
  EXPECT_EQ(top.ranked[0].minutes, 20);
  EXPECT_EQ(top.ranked[0].uploads, 1);
  EXPECT_EQ(MeasureNamed("uploads"), Measure::Uploads);
  // Measure names match by exact case, and an unknown one gives no value rather than a default.
  EXPECT_EQ(MeasureNamed("Uploads"), std::nullopt);
}

// PCBoard acts on codes between @ signs, so text typed by a caller could change colours or clear
// the screen if it reached the bulletin unchanged. The @ signs and the control byte 0x07 must each
// come out as a question mark.
TEST(TopCallersTest, CallersTextIsNeutralisedAndWideNumbersWidenTheirCells) {
  Config config;
  config.boardType = "PCBOARD";
  // The text here still holds its @ signs, so it is BuildTopBulletin that has to replace them. The
  // counts are each one digit wider than their usual cells of 5 and 6 characters.
  const TopCallers top = {{{.name = FitText("@X4FJohn\x07", kNameWidth),
                            .from = FitText("Dallas @CLS@", kFromWidth),
                            .calls = 123456,
                            .minutes = 1234567}},
                          {.callers = 1, .calls = 123456, .minutes = 1234567}};
  const std::string bulletin = BuildTopBulletin(config, Measure::Calls, "Top 1 Callers", top, 365);
  EXPECT_EQ(bulletin.find("@X4F"), std::string::npos);
  // The search starts at 1 to pass over a code at the very start of the bulletin, which would not
  // be the caller's.
  EXPECT_EQ(bulletin.find("@CLS@", 1), std::string::npos);
  EXPECT_NE(bulletin.find("?X4FJohn?"), std::string::npos);
  EXPECT_NE(bulletin.find("Dallas ?CLS?"), std::string::npos);
  // The literal is split after \xB3 because a hex escape takes in every hex digit that follows,
  // and the digits of the number would become part of it. Finding both numbers whole between bars
  // shows that neither was cut.
  EXPECT_NE(bulletin.find("\xB3"
                          "123456\xB3"
                          "1234567\xB3"),
            std::string::npos);
  EXPECT_NE(bulletin.find("in 365 day(s)"), std::string::npos);
  EXPECT_TRUE(bulletin.ends_with("@MORE@\r\n"));
}

// The whole bulletin as a caller of either board sees it: the day's bulletin's frame, title and
// colours, a row per ranked caller and the period's totals, or the line that nobody called.
TEST(TopCallersTest, TheWholeBulletinOnEitherBoardWithCallersAndWithout) {
  // The totals deliberately differ from the sums of the rows, 20 calls against 12 + 3 = 15, so a
  // totals line added up from the ranked callers would fail.
  const TopCallers two = {
      {{.name = FitText("Ann Lee", kNameWidth),
        .from = FitText("Ames, IA", kFromWidth),
        .calls = 12,
        .minutes = 345,
        .messages = 6,
        .uploads = 1,
        .downloads = 23},
       {.name = FitText("Bob King", kNameWidth),
        .from = FitText("Boone, IA", kFromWidth),
        .calls = 3,
        .minutes = 40}},
      {.callers = 9, .calls = 20, .minutes = 500, .messages = 7, .uploads = 1, .downloads = 30}};
  const std::vector<test::TopRow> rows = {
      {"  1.", Fit("Ann Lee", 21), Fit("Ames, IA", 21), "   12", "   345", "    6", "   1", "  23"},
      {"  2.", Fit("Bob King", 21), Fit("Boone, IA", 21), "    3", "    40", "    0", "   0",
       "   0"}};
  const test::TopTotals totals = {Fit("All 9 caller(s)", 21),
                                  Fit("in 30 day(s)", 21),
                                  "   20",
                                  "   500",
                                  "    7",
                                  "   1",
                                  "  30"};
  const std::string heading = "Top 2 Callers from December 1st, 2026 to December 22nd, 2026";
  for (const test::Board board : {test::Board::Pcboard, test::Board::Wildcat}) {
    SCOPED_TRACE(board == test::Board::Pcboard ? "PCBoard" : "Wildcat");
    const test::BoardColors colors = test::ColorsOf(board);
    Config config;
    config.title = "The Lantern Room BBS";
    config.boardType = board == test::Board::Pcboard ? "PCBOARD" : "wildcat";
    config = test::WithColorLines(config, colors);
    // The inside of the box is 77 characters: 28 + 20 + 29. Of the blanks left over, the left
    // margin gets one less than their number, halved and rounded down: (57 - 1) / 2 = 28 here, and
    // (17 - 1) / 2 = 8 for the 60 characters of the heading.
    const std::string title = Blanks(28) + "The Lantern Room BBS" + Blanks(29);
    const std::string centred = Blanks(8) + heading + Blanks(9);
    EXPECT_TRUE(test::SameBytes(test::ExpectedTopBulletin(colors, title, centred, rows, totals),
                                BuildTopBulletin(config, Measure::Calls, heading, two, 30)));
    // An empty result gives the line that nobody called, which the expected bulletin uses when it
    // is given no rows.
    EXPECT_TRUE(test::SameBytes(test::ExpectedTopBulletin(colors, title, centred, {}),
                                BuildTopBulletin(config, Measure::Calls, heading, {}, 30)));
  }
}

// Each list names itself in its heading; a measure that no caller has above 0 says so in place of
// the table, and a caller of none of it is not ranked though others are.
TEST(TopCallersTest, EachListNamesItselfAndAMeasureNoOneHasSaysSoInPlaceOfTheTable) {
  const test::BoardColors colors = test::ColorsOf(test::Board::Pcboard);
  Config config;
  config.title = "The Lantern Room BBS";
  config.boardType = "PCBOARD";
  config = test::WithColorLines(config, colors);
  const std::string title = Blanks(28) + "The Lantern Room BBS" + Blanks(29);
  const Period oneDay = {DayNumber(test::Dec22()), DayNumber(test::Dec22())};
  // Both ends of a period count, so going back 29 days makes 30: November 23rd to December 22nd.
  const Period month = {oneDay.first - 29, oneDay.last};
  // A damaged record can hold a caller of no call at all.
  CallerTally nothing;
  // This caller has a record but 0 in every measure, so each list comes out empty although the
  // tally does not.
  nothing.AddDay(Records({{.name = "Bob King"}}));
  CallerTally called;
  called.AddDay(Records({{.name = "Ann Lee", .calls = 1, .minutes = 7}}));
  const struct {
    Measure measure;
    std::string heading;
    // An even number of spare blanks is not split equally: the Time Users heading has 39
    // characters and leaves 38, which gives 18 on the left and 20 on the right.
    int left, right;  // the heading's margins
    std::string centredNone;
  } rows[] = {
      {Measure::Calls, "Top 3 Callers of December 22nd, 2026", 20, 21, test::kCentredNoCalls},
      {Measure::Minutes, "Top 3 Time Users of December 22nd, 2026", 18, 20,
       Blanks(20) + "No one used any time in these days." + Blanks(22)},
      {Measure::Messages, "Top 3 Message Posters of December 22nd, 2026", 16, 17,
       Blanks(20) + "No one left a message in these days." + Blanks(21)},
      {Measure::Uploads, "Top 3 Uploaders of December 22nd, 2026", 19, 20,
       Blanks(23) + "No one uploaded in these days." + Blanks(24)},
      {Measure::Downloads, "Top 3 Downloaders of December 22nd, 2026", 18, 19,
       Blanks(22) + "No one downloaded in these days." + Blanks(23)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.heading);
    const std::string heading = TopHeading(row.measure, 3, oneDay);
    ASSERT_EQ(heading, row.heading);
    const std::string centred = Blanks(row.left) + heading + Blanks(row.right);
    EXPECT_TRUE(
        SameBytes(test::ExpectedTopBulletin(colors, title, centred, {}, {}, row.centredNone),
                  BuildTopBulletin(config, row.measure, heading, nothing.Top(row.measure, 3), 1)));
    // Ann Lee has 1 call and 7 minutes and nothing else, so she ranks in these two lists only.
    const bool ranked = row.measure == Measure::Calls || row.measure == Measure::Minutes;
    EXPECT_EQ(called.Top(row.measure, 3).ranked.size(), ranked ? 1u : 0u);
  }
  EXPECT_EQ(TopHeading(Measure::Uploads, 10, month),
            "Top 10 Uploaders from November 23rd, 2026 to December 22nd, 2026");
  // The longest heading fits the box, with a margin.
  const Period september = {DayNumber({2026, 9, 23}), DayNumber({2026, 9, 30})};
  // September is the longest month name and both days have two digits. The words and dates take 70
  // characters, which leaves 5 for the number and keeps the heading within the 77 of the box.
  EXPECT_EQ(TopHeading(Measure::Messages, kMostOfANumber, september).size(), 75u);
}

// Thousands of callers, each found again on the second day under its name in another case: each
// is one caller, its counts summed over both days.
TEST(TopCallersTest, APeriodOfThousandsOfCallersCountsEachOnce) {
  constexpr int kCallers = 5000;
  std::vector<CallerRecord> first, second;
  for (int i = 0; i < kCallers; ++i) {
    const std::string name = "Caller " + std::to_string(i);
    // The cast is needed because narrowing an int that is not a constant inside braces does not
    // compile.
    first.push_back({.name = name, .calls = static_cast<std::int16_t>(1 + i % 5)});
    std::string upper = name;
    // toupper is undefined for negative values, hence the step through unsigned char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    second.push_back({.name = upper, .calls = 1, .minutes = static_cast<std::int16_t>(i % 100)});
  }
  CallerTally tally;
  tally.AddDay(Records(first));
  tally.AddDay(Records(second));
  const TopCallers top = tally.Top(Measure::Calls, kCallers);
  EXPECT_EQ(top.totals.callers, kCallers);
  ASSERT_EQ(top.ranked.size(), static_cast<std::size_t>(kCallers));
  std::set<std::string> names;
  for (const RankedCaller& caller : top.ranked) {
    names.insert(caller.name);
    // The number starts after the 7 characters of "Caller ", and stoi stops at any padding behind
    // it. It recovers i, from which the expected sums follow: caller 1234 has 5 + 1 = 6 calls and
    // 34 minutes.
    const int i = std::stoi(caller.name.substr(7));
    ASSERT_EQ(caller.name, FitText("Caller " + std::to_string(i), kNameWidth));
    EXPECT_EQ(caller.calls, 2 + i % 5) << caller.name;
    EXPECT_EQ(caller.minutes, i % 100) << caller.name;
  }
  // The set would be smaller than the list if a caller were ranked twice, which the size of the
  // list alone would not show.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kCallers));
  // Calls run from 2 + 0 to 2 + 4, so the ends of the list show that it goes from most to fewest.
  EXPECT_EQ(top.ranked.front().calls, 6);
  EXPECT_EQ(top.ranked.back().calls, 2);
}

}  // namespace
}  // namespace tally
