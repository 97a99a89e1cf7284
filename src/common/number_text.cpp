#include "common/number_text.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/failure.h"

namespace tally {

namespace {

// The text of a number with the characters that do not count (blanks, tabs, line feeds) passed
// over wherever they stand, even between digits.
class NumberText {
 public:
  explicit NumberText(std::string_view text) : text_(text) {}

  // The next character that counts, a to z upper-cased; 0 at the end of the text. The code page's
  // other lower-case letters stay as they are: none is a letter of a number, though the ordinal
  // indicators (A6 and A7) upper-case to A and O.
  char Peek() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n')) {
      ++at_;
    }
    if (at_ == text_.size()) return '\0';
    const char c = text_[at_];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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

// Octal digits as hexadecimal ones of the same value: each four octal digits, counted from the
// right, are twelve bits, three hexadecimal digits.
std::string OctalAsHex(std::string_view octal) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (std::size_t end = octal.size(); end > 0;) {
    const std::size_t start = end >= 4 ? end - 4 : 0;
    unsigned bits = 0;
    for (std::size_t i = start; i < end; ++i)
      bits = bits * 8 + static_cast<unsigned>(octal[i] - '0');
    for (int shift = 0; shift < 12; shift += 4) hex.insert(hex.begin(), kHex[bits >> shift & 15]);
    end = start;
  }
  return hex;
}

// "&H1F" or "&O17", after the "&". The digits go to strtod as one hexadecimal number, which it
// rounds to the nearest real once; adding them up one by one in a real would round again at every
// digit past the 53 bits a real holds.
double ReadRadixNumber(NumberText& in) {
  const char letter = in.Peek();
  const int base = letter == 'H' ? 16 : letter == 'O' ? 8 : 0;
  if (base == 0) return 0;
  in.Take();
  std::string digits;
  for (; DigitValue(in.Peek(), base) >= 0; in.Take()) digits += in.Peek();
  if (digits.empty()) return 0;
  const std::string number = "0x" + (base == 16 ? digits : OctalAsHex(digits));
  return Checked(std::strtod(number.c_str(), nullptr));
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
