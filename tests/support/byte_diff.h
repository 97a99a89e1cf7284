#pragma once
// Compares two byte strings, for whole files and whole bulletins. On a difference the message
// names the first differing offset in hex, the lengths, and both sides around it as hex and text.

#include <gtest/gtest.h>

#include <string_view>

namespace tally::test {

// EXPECT_TRUE(SameBytes(expected, actual)).
::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual);

}  // namespace tally::test
