#include "report/top_callers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "daily/caller_record.h"
#include "support/board_colors.h"
#include "support/byte_diff.h"
#include "support/daily_fixture.h"
#include "support/expected_bulletin.h"

namespace tally {
namespace {

using test::Blanks;
using test::Fit;
using test::Records;

TEST(TopCallersTest, RanksByCallsThenMinutesThenNameOverCallersMatchedAsTheDatabaseDoes) {
  const std::string first = Records({
      {.name = "Ann Lee", .from = "Ames, IA", .calls = 2, .minutes = 10, .messages = 1},
      {.name = "BOB KING", .calls = 2, .minutes = 30, .uploads = 2},
      {.name = "Cy", .calls = 1, .minutes = 50},
      {.name = "Christopher Montgomery-Smith", .calls = 1, .minutes = 1},
      {.name = "M\x81ller", .calls = 1, .minutes = 2},
  });
  const std::string second = Records({
      {.name = "ann lee", .from = "Boone, IA", .calls = 1, .minutes = 5, .downloads = 4},
      {.name = "Dee", .calls = 3, .minutes = 10},
      {.name = "Al", .calls = 3, .minutes = 10},
      {.name = "CHRISTOPHER MONTGOMERY-JONES", .calls = 1, .minutes = 1},
      {.name = "M\x9ALLER", .calls = 1, .minutes = 2},
  });
  const TopCallers top = RankCallers({first, second}, 4);
  const struct {
    std::string name, from;
    std::int64_t calls, minutes;
  } expected[] = {
      {"Ann Lee", "Boone, IA", 3, 15},  // the first day's name, the last's city
      {"Al", "", 3, 10},                // then the name decides
      {"Dee", "", 3, 10},
      {"BOB KING", "", 2, 30},
  };
  ASSERT_EQ(top.ranked.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(top.ranked[i].name, FitText(expected[i].name, kNameWidth));
    EXPECT_EQ(top.ranked[i].from, FitText(expected[i].from, kFromWidth));
    EXPECT_EQ(top.ranked[i].calls, expected[i].calls);
    EXPECT_EQ(top.ranked[i].minutes, expected[i].minutes);
  }
  EXPECT_EQ(top.ranked[0].messages, 1);
  EXPECT_EQ(top.ranked[0].downloads, 4);
  // Every caller counts in the totals, ranked or not; the two long names are one caller.
  EXPECT_EQ(top.totals.callers, 7);
  EXPECT_EQ(top.totals.calls, 16);
  EXPECT_EQ(top.totals.minutes, 121);
  EXPECT_EQ(top.totals.uploads, 2);
  EXPECT_EQ(RankCallers({first, second}, 100).ranked.size(), 7u);
  EXPECT_TRUE(RankCallers({}, 10).ranked.empty());
}

TEST(TopCallersTest, CallersTextIsNeutralisedAndWideNumbersWidenTheirCells) {
  Config config;
  config.boardType = "PCBOARD";
  const TopCallers top = {{{.name = FitText("@X4FJohn\x07", kNameWidth),
                            .from = FitText("Dallas @CLS@", kFromWidth),
                            .calls = 123456,
                            .minutes = 1234567}},
                          {.callers = 1, .calls = 123456, .minutes = 1234567}};
  const std::string bulletin = BuildTopBulletin(config, "Top 1 Callers", top, 365);
  EXPECT_EQ(bulletin.find("@X4F"), std::string::npos);
  EXPECT_EQ(bulletin.find("@CLS@", 1), std::string::npos);
  EXPECT_NE(bulletin.find("?X4FJohn?"), std::string::npos);
  EXPECT_NE(bulletin.find("Dallas ?CLS?"), std::string::npos);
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
    const std::string title = Blanks(28) + "The Lantern Room BBS" + Blanks(29);
    const std::string centred = Blanks(8) + heading + Blanks(9);
    EXPECT_TRUE(test::SameBytes(test::ExpectedTopBulletin(colors, title, centred, rows, totals),
                                BuildTopBulletin(config, heading, two, 30)));
    EXPECT_TRUE(test::SameBytes(test::ExpectedTopBulletin(colors, title, centred, {}),
                                BuildTopBulletin(config, heading, {}, 30)));
  }
}

}  // namespace
}  // namespace tally
