#include "support/byte_diff.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tally::test {

namespace {

constexpr std::size_t kContext = 16;

std::string Hex(std::size_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%zX", value);
  return text;
}

// `bytes` from `from` for up to 2 * kContext bytes: hex, then printable ASCII with dots.
std::string Window(std::string_view bytes, std::size_t from) {
  const std::string_view part = from < bytes.size() ? bytes.substr(from, 2 * kContext) : "";
  std::string hex;
  std::string text;
  for (const char c : part) {
    char cell[4];
    std::snprintf(cell, sizeof cell, "%02X ", static_cast<unsigned char>(c));
    hex += cell;
    text += (c >= 32 && c < 127) ? c : '.';
  }
  return hex + " |" + text + "|";
}

}  // namespace

::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual) {
  const auto mismatch =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  if (mismatch.first == expected.end() && mismatch.second == actual.end()) {
    return ::testing::AssertionSuccess();
  }
  const auto at = static_cast<std::size_t>(mismatch.first - expected.begin());
  const std::size_t from = at > kContext ? at - kContext : 0;
  return ::testing::AssertionFailure()
         << "first difference at offset " << Hex(at) << " (expected " << expected.size()
         << " bytes, actual " << actual.size() << ")\n"
         << "  from offset " << Hex(from) << ":\n"
         << "  expected: " << Window(expected, from) << "\n"
         << "  actual:   " << Window(actual, from);
}

}  // namespace tally::test
