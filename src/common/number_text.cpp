#include "common/number_text.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "common/upper_case.h"
#include "platform/failure.h"

namespace tally {

namespace {

// The text of a number with the characters that do not count (blanks, tabs, line feeds) passed
// over wherever they stand, even between digits.
class NumberText {
 public:
  explicit NumberText(std::string_view text) : text_(text) {}

  // The next character that counts, upper-cased; 0 at the end of the text.
  char Peek() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n')) {
      ++at_;
    }
    return at_ < text_.size() ? UpperCase(text_[at_]) : '\0';
  }
  void Take() { ++at_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The value of `c` as a digit of `base` (8 or 16), or -1.
int DigitValue(char c, int base) {
  int value = -1;
  if (IsDigit(c)) value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

double Checked(double value) {
  if (std::isinf(value)) platform::Fail(platform::kOverflow);
  return value;
}

// "&H1F" or "&O17", after the "&".
double ReadRadixNumber(NumberText& in) {
  const char letter = in.Peek();
  const int base = letter == 'H' ? 16 : letter == 'O' ? 8 : 0;
  if (base == 0) return 0;
  in.Take();
  double value = 0;
  for (int digit; (digit = DigitValue(in.Peek(), base)) >= 0; in.Take()) {
    value = value * base + digit;
  }
  return Checked(value);
}

template <typename Int>
Int RoundTo(double value) {
  if (!std::isfinite(value)) platform::Fail(platform::kOverflow);
  // Both steps are exact in binary floating point, so a half is seen as a half.
  double whole = std::floor(value);
  const double fraction = value - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  if (whole < std::numeric_limits<Int>::min() || whole > std::numeric_limits<Int>::max()) {
    platform::Fail(platform::kOverflow);
  }
  return static_cast<Int>(whole);
}

}  // namespace

double ReadNumber(std::string_view text) {
  NumberText in(text);
  if (in.Peek() == '&') {
    in.Take();
    return ReadRadixNumber(in);
  }
  // The number is copied without the characters that do not count and handed to strtod; the
  // program never changes the C locale, so the decimal point is ".".
  std::string number;
  if (in.Peek() == '+' || in.Peek() == '-') {
    number += in.Peek();
    in.Take();
  }
  bool hasDigits = false;
  bool hasPoint = false;
  for (char c = in.Peek();; c = in.Peek()) {
    if (IsDigit(c)) {
      hasDigits = true;
    } else if (c != '.' || hasPoint) {
      break;
    }
    hasPoint = hasPoint || c == '.';
    number += c;
    in.Take();
  }
  if (!hasDigits) return 0;
  if (in.Peek() == 'E' || in.Peek() == 'D') {
    in.Take();
    std::string exponent = "e";
    if (in.Peek() == '+' || in.Peek() == '-') {
      exponent += in.Peek();
      in.Take();
    }
    bool hasExponentDigits = false;
    for (; IsDigit(in.Peek()); in.Take()) {
      exponent += in.Peek();
      hasExponentDigits = true;
    }
    if (hasExponentDigits) number += exponent;
  }
  return Checked(std::strtod(number.c_str(), nullptr));
}

std::int16_t RoundToInt16(double value) {
  return RoundTo<std::int16_t>(value);
}
std::int32_t RoundToInt32(double value) {
  return RoundTo<std::int32_t>(value);
}

}  // namespace tally
