#pragma once
// The one upper-casing rule of every comparison that ignores case: a to z, and 32 characters of
// code page 437 above 127 that have an upper-case form.

#include <string>
#include <string_view>

namespace tally {

char UpperCase(char c);
std::string UpperCase(std::string_view text);
// Whether UpperCase(text) == upper, without making the upper-cased copy.
bool UpperCaseEquals(std::string_view text, std::string_view upper);

}  // namespace tally
