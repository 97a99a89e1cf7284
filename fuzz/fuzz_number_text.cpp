// ReadNumber on any text agrees with a slow reading written here from the rules of the number's
// text: blanks, tabs and line feeds do not count wherever they stand; letters count in either
// case; a sign, digits with at most one decimal point and an exponent (E or D, a sign, digits),
// or "&H" and hexadecimal digits, or "&O" and octal ones; anything else ends the number, and a
// text that begins with none gives 0. The value is the nearest real number, and one beyond the
// range of a real overflows (6). The roundings to 16 and 32 bits agree with the machine's own
// rounding to the nearest, halves to even, on that value and on any eight bytes read as a real.

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "common/number_text.h"
#include "fuzz_support.h"
#include "platform/failure.h"

namespace {

bool IsDigitOf(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0' < base;
  return base == 16 && c >= 'A' && c <= 'F';
}

// The longest run of digits of `base` at `at`, which moves past it.
std::string DigitsAt(const std::string& text, std::size_t& at, int base) {
  const std::size_t start = at;
  while (at < text.size() && IsDigitOf(text[at], base)) ++at;
  return text.substr(start, at - start);
}

// Octal digits as hexadecimal ones of the same value: three bits a digit, regrouped by four.
std::string OctalAsHex(const std::string& octal) {
  std::string bits;
  for (const char c : octal) {
    const int digit = c - '0';
    bits += {static_cast<char>('0' + (digit >> 2 & 1)), static_cast<char>('0' + (digit >> 1 & 1)),
             static_cast<char>('0' + (digit & 1))};
  }
  bits.insert(0, (4 - bits.size() % 4) % 4, '0');
  std::string hex;
  for (std::size_t at = 0; at < bits.size(); at += 4) {
    const int nibble = (bits[at] - '0') * 8 + (bits[at + 1] - '0') * 4 + (bits[at + 2] - '0') * 2 +
                       (bits[at + 3] - '0');
    hex += "0123456789ABCDEF"[nibble];
  }
  return hex;
}

// The value the rules give `text`, or none for an overflow.
std::optional<double> Reference(std::string_view text) {
  // Only the characters that count, letters in upper case.
  std::string s;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    s += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::size_t at = 0;
  std::string number;  // as strtod reads it: it rounds to the nearest
  if (s.starts_with("&H") || s.starts_with("&O")) {
    at = 2;
    const bool hex = s[1] == 'H';
    const std::string digits = DigitsAt(s, at, hex ? 16 : 8);
    if (digits.empty()) return 0.0;
    number = "0x" + (hex ? digits : OctalAsHex(digits));
  } else {
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) number += s[at++];
    std::string whole = DigitsAt(s, at, 10);
    std::string fraction;
    const bool point = at < s.size() && s[at] == '.';
    if (point) {
      ++at;
      fraction = DigitsAt(s, at, 10);
    }
    if (whole.empty() && fraction.empty()) return 0.0;
    number += whole + "." + fraction;
    if (at < s.size() && (s[at] == 'E' || s[at] == 'D')) {
      std::size_t e = at + 1;
      std::string sign;
      if (e < s.size() && (s[e] == '+' || s[e] == '-')) sign = s[e++];
      const std::string exponent = DigitsAt(s, e, 10);
      if (!exponent.empty()) number += "e" + sign + exponent;
    }
  }
  const double value = std::strtod(number.c_str(), nullptr);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

template <typename Int>
std::optional<Int> ReferenceRounding(double value) {
  const double whole = std::nearbyint(value);  // the default mode: to the nearest, halves to even
  if (!(whole >= static_cast<double>(std::numeric_limits<Int>::min()) &&
        whole <= static_cast<double>(std::numeric_limits<Int>::max()))) {
    return std::nullopt;
  }
  return static_cast<Int>(whole);
}

// Calls `step`; its value, or none when it overflowed (any other failure is broken).
template <typename Step>
auto ValueOrOverflow(Step step) -> std::optional<decltype(step())> {
  try {
    return step();
  } catch (const tally::platform::Failure& failure) {
    tally::fuzz::ExpectCode(failure.code(), {tally::platform::kOverflow});
    return std::nullopt;
  }
}

void CheckRoundings(double value) {
  FUZZ_CHECK(ValueOrOverflow([&] { return tally::RoundToInt16(value); }) ==
             ReferenceRounding<std::int16_t>(value));
  FUZZ_CHECK(ValueOrOverflow([&] { return tally::RoundToInt32(value); }) ==
             ReferenceRounding<std::int32_t>(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FUZZ_CHECK(std::fegetround() == FE_TONEAREST);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<double> read = ValueOrOverflow([&] { return tally::ReadNumber(text); });
  const std::optional<double> expected = Reference(text);
  if (read != expected || (read && std::signbit(*read) != std::signbit(*expected))) {
    std::fprintf(stderr, "ReadNumber gives %.17g, the rules %.17g\n", read.value_or(INFINITY),
                 expected.value_or(INFINITY));
    FUZZ_CHECK(false);
  }
  if (read) CheckRoundings(*read);
  if (size >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    CheckRoundings(raw);
  }
  return 0;
}
