#include "report/top_callers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "daily/caller_record.h"
#include "support/board_colors.h"
#include "support/daily_fixture.h"

namespace tally {
namespace {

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

}  // namespace
}  // namespace tally
