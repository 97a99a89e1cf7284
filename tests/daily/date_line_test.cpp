#include "daily/date_line.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(DateLineTest, WeekdayMonthOrdinalYear) {
  const struct {
    int year, month, day;
    const char* line;
  } rows[] = {
      {1994, 5, 1, "Sunday, May 1st, 1994"},          {1994, 1, 15, "Saturday, January 15th, 1994"},
      {1994, 3, 10, "Thursday, March 10th, 1994"},    {1994, 3, 11, "Friday, March 11th, 1994"},
      {1994, 3, 12, "Saturday, March 12th, 1994"},    {1994, 3, 13, "Sunday, March 13th, 1994"},
      {1994, 3, 21, "Monday, March 21st, 1994"},      {1994, 3, 22, "Tuesday, March 22nd, 1994"},
      {1994, 3, 23, "Wednesday, March 23rd, 1994"},   {1994, 3, 31, "Thursday, March 31st, 1994"},
      {1994, 9, 30, "Friday, September 30th, 1994"},  {2000, 2, 29, "Tuesday, February 29th, 2000"},
      {2026, 12, 22, "Tuesday, December 22nd, 2026"}, {2100, 3, 1, "Monday, March 1st, 2100"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(BuildDateLine({row.year, row.month, row.day, 0, 0, 0}), row.line);
  }
}

TEST(DateLineTest, LongestLineIsThirtyOneCharacters) {
  const std::string line = BuildDateLine({1994, 9, 28, 0, 0, 0});
  EXPECT_EQ(line, "Wednesday, September 28th, 1994");
  EXPECT_EQ(line.size(), 31u);
}

TEST(DateLineTest, DateInWordsIsTheLineWithoutItsWeekday) {
  EXPECT_EQ(DateInWords({2026, 12, 22}), "December 22nd, 2026");
  EXPECT_EQ(DateInWords({2026, 9, 11}), "September 11th, 2026");
}

}  // namespace
}  // namespace tally
