/*
 * Checks the reading of numbers from text and their rounding to 32 and 16 bits. ReadNumber takes
 * the number at the start of the text, ignores what follows it, and gives 0 where there is none;
 * only a number too large for a real fails. The rounding functions fail with the same overflow
 * code when the result does not fit.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/failure.h"
#include "support/failure_code.h"

namespace tally {
namespace {

using test::FailureCode;

TEST(ReadNumberTest, ReadsAsFarAsTheNumberGoes) {
  // Spaces, tabs and LF are skipped even between digits, but CR ends the number: "14 400" is 14400
  // and "12\r3" is 12. An exponent mark without digits is dropped, so "4E+" is 4. The NUL row
  // gives its length, 4, because otherwise the string would end before the NUL and the 3.
  const struct {
    std::string input;
    double expected;
  } rows[] = {
      {"2400", 2400},
      {"14 400", 14400},
      {"12   ", 12},
      {" \t\n12\n3", 123},
      {"12\r3", 12},
      {"-2.5", -2.5},
      {"+7", 7},
      {"- 3", -3},
      {".5", 0.5},
      {"3.", 3},
      {"1.2.3", 1.2},
      {"1e3", 1000},
      {"1D3", 1000},
      {"2.5E-1", 0.25},
      {"1 E + 2", 100},
      {"4E", 4},
      {"4E+", 4},
      {"4EX", 4},
      {"12x5", 12},
      {"33600/ARQ", 33600},
      {"1,000", 1},
      {"", 0},
      {"   ", 0},
      {"ABC", 0},
      {".", 0},
      {"-", 0},
      {"-.", 0},
      {"(2400)", 0},
      {"\r12", 0},
      {"&H1F", 31},
      {"&hff", 255},
      {"&H 1 0", 16},
      {"&O17", 15},
      {"&o78", 7},
      {"&H", 0},
      {"&X12", 0},
      {"&12", 0},
      {std::string("12\0"
                   "3",
                   4),
       12},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(ReadNumber(row.input), row.expected);
  }
}

// Only a to z count as the letters of a number in lower case: the ordinal indicators A6 and A7,
// which the upper-casing of names makes A and O, are no hexadecimal digit and no octal mark.
TEST(ReadNumberTest, LettersOfANumberAreAToZInEitherCase) {
  // The first literal is split because a hexadecimal escape would take the digits 17 as its own.
  const struct {
    std::string input;
    double expected;
  } rows[] = {
      {"&\xA7"
       "17",
       0},
      {"&H\xA6", 0},
      {"&Hf\xA6", 15},
      {"&hF", 15},
      {"&o17", 15},
      {"2e\xA7", 2},
      {"3d1", 30},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(ReadNumber(row.input), row.expected);
  }
}

// A whole number of more bits than a real holds is the real nearest to it, as the compiler reads
// the same digits in a hexadecimal literal.
TEST(ReadNumberTest, LongHexadecimalAndOctalNumbersAreTheNearestReal) {
  // The p0 makes each expected value a floating literal, as the longest has 67 bits and fits no
  // 64-bit integer. A double keeps 53 bits, so sixteen F digits, 2^64 - 1, become 2^64. Leading
  // zeros add length but no value.
  const struct {
    std::string input;
    double expected;
  } rows[] = {
      {"&H55D404A84747EA947", 0x55D404A84747EA947p0},
      {"&H23dddddddddd21324", 0x23DDDDDDDDDD21324p0},
      {"&HFFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFp0},
      {"&O7120451047775615615", 0x1CA12913FF71B8Dp0},
      {"&O1777777777777777777777", 0xFFFFFFFFFFFFFFFFp0},
      {"&O0000000000000000000000017", 15},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(ReadNumber(row.input), row.expected);
  }
}

TEST(ReadNumberTest, ANumberBeyondTheRangeOfARealOverflows) {
  EXPECT_EQ(FailureCode([] { ReadNumber("1E999"); }), platform::kOverflow);
  EXPECT_EQ(FailureCode([] { ReadNumber("-1D400"); }), platform::kOverflow);
  // 300 digits of four bits are 1200 bits, and a double ends below 2^1024.
  EXPECT_EQ(FailureCode([] { ReadNumber("&H" + std::string(300, 'F')); }), platform::kOverflow);
  // Too small is no failure: the value becomes 0.
  EXPECT_EQ(ReadNumber("1E-999"), 0);
}

TEST(RoundingTest, RoundsToNearestAndHalvesToEven) {
  const struct {
    double input;
    std::int32_t expected;
  } rows[] = {
      {0, 0},
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {2.4999, 2},
      {2.5001, 3},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {-2.6, -3},
      {32767.4, 32767},
      {-32768.5, -32768},
      {2147483647.4, 2147483647},
      {-2147483648.5, std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(RoundToInt32(row.input), row.expected);
    // The range is tested on the rounded value, so 32767.4 and -32768.5 are also tried in 16 bits.
    if (row.expected >= -32768 && row.expected <= 32767) {
      EXPECT_EQ(RoundToInt16(row.input), row.expected);
    }
  }
}

TEST(RoundingTest, OutOfRangeNanAndInfinityOverflow) {
  const double infinity = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Rounding comes before the range check: 32767.5 is a tie that goes to the even 32768 and
  // overflows, while -32768.5 in the test above goes to -32768 and fits.
  for (const double value : {32767.5, 32768.0, -32768.6, -32769.0, nan, infinity, -infinity}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(FailureCode([&] { RoundToInt16(value); }), platform::kOverflow);
  }
  for (const double value : {2147483647.5, 2147483648.0, -2147483648.6, 1e300, nan, infinity}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(FailureCode([&] { RoundToInt32(value); }), platform::kOverflow);
  }
}

}  // namespace
}  // namespace tally
