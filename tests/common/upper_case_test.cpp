#include "common/upper_case.h"

#include <gtest/gtest.h>

#include <string>

namespace tally {
namespace {

TEST(UpperCaseTest, MapsEveryByteByTheOneRule) {
  // The 32 letters above 127 with an upper-case form, and their upper-case forms.
  const std::string lower =
      "\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x91\x93\x94"
      "\x95\x96\x97\x98\x9B\xA0\xA1\xA2\xA3\xA4\xA6\xA7\xC6\xE4\xE7\xEC";
  const std::string upper =
      "\x9A\x90\xB6\x8E\xB7\x8F\x80\xD2\xD3\xD4\xD8\xD7\xDE\x92\xE2\x99"
      "\xE3\xEA\xEB\x59\x9D\xB5\xD6\xE0\xE9\xA5\x41\x4F\xC7\xE5\xE8\xED";
  ASSERT_EQ(lower.size(), 32u);
  ASSERT_EQ(upper.size(), 32u);
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    SCOPED_TRACE(byte);
    char expected = c;
    if (c >= 'a' && c <= 'z') expected = static_cast<char>(c - 'a' + 'A');
    if (const auto at = lower.find(c); at != std::string::npos) expected = upper[at];
    EXPECT_EQ(UpperCase(c), expected);
  }
  EXPECT_EQ(UpperCase(std::string_view("John Doe, 12 \x84\x8E\x98")), "JOHN DOE, 12 \x8E\x8EY");
  EXPECT_EQ(UpperCase(std::string_view(lower)), upper);
}

// The comparison of the lookups: the text upper-cased against a key that is upper-cased already.
TEST(UpperCaseTest, EqualsComparesTheUpperCasedTextWithTheKeyAsItStands) {
  int wrong = 0;
  for (int byte = 0; byte < 256; ++byte) {
    for (int key = 0; key < 256; ++key) {
      const std::string text(1, static_cast<char>(byte));
      const std::string upper(1, static_cast<char>(key));
      if (UpperCaseEquals(text, upper) != (UpperCase(text) == upper)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  const struct {
    const char* text;
    const char* upper;
    bool equal;
  } rows[] = {
      {"John Doe", "JOHN DOE", true},
      {"John Doe", "john doe", false},  // the key is not upper-cased again
      {"M\x81ller", "M\x9ALLER", true},
      {"John Doe", "JOHN DOE ", false},
      {"John Doe ", "JOHN DOE", false},
      {"", "", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(UpperCaseEquals(row.text, row.upper), row.equal);
  }
}

}  // namespace
}  // namespace tally
