#pragma once
// Numbers read out of the board's text and the conversions of their values to the whole numbers
// that the record files hold. Conversions that overflow throw Failure(kOverflow).

#include <cstdint>
#include <string_view>

namespace tally {

// Reads a decimal number from the start of `text` as far as it goes; blanks, tabs and line feeds
// are skipped anywhere. Sign, digits, one decimal point, exponent E or D; "&H" hexadecimal and "&O"
// octal whole numbers. Text that does not begin with a number gives 0; a number beyond the range
// of a double throws Failure(kOverflow).
double ReadNumber(std::string_view text);

// Rounds to the nearest whole number, halves to even; outside the type's range throws
// Failure(kOverflow).
std::int16_t RoundToInt16(double value);
std::int32_t RoundToInt32(double value);

}  // namespace tally
