#pragma once
// The one upper-casing rule of every comparison that ignores case: a to z, and 32 characters of
// code page 437 above 127 that have an upper-case form.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tally {

char UpperCase(char c);
std::string UpperCase(std::string_view text);
// Whether UpperCase(text) == upper, without making the upper-cased copy. Inline: the lookups
// compare it with every record of a user file.
inline bool UpperCaseEquals(std::string_view text, std::string_view upper);

// ---- Inline definitions ----

namespace upper_case_table {

struct UpperPair {
  unsigned char lower;
  unsigned char upper;
};

// The code page 437 letters above 127 that have an upper-case form. Some (the y with diaeresis,
// the ordinal indicators) have no capital of their own in the code page and map onto a plain
// letter, so a name typed with or without them on a DOS keyboard still finds its caller.
inline constexpr UpperPair kHighPairs[] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
    {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
    {0x97, 0xEB}, {0x98, 0x59}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0},
    {0xA3, 0xE9}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xC6, 0xC7}, {0xE4, 0xE5},
    {0xE7, 0xE8}, {0xEC, 0xED},
};
static_assert(std::size(kHighPairs) == 32);

constexpr std::array<unsigned char, 256> MakeTable() {
  std::array<unsigned char, 256> table{};
  for (std::size_t c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (std::size_t c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 'a' + 'A');
  for (const UpperPair& pair : kHighPairs) table[pair.lower] = pair.upper;
  return table;
}

inline constexpr std::array<unsigned char, 256> kUpper = MakeTable();

}  // namespace upper_case_table

inline bool UpperCaseEquals(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (upper_case_table::kUpper[static_cast<unsigned char>(text[i])] !=
        static_cast<unsigned char>(upper[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace tally
