#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace tally::platform {
namespace {

TEST(Cp437Test, KeyGlyphs) {
  const struct {
    unsigned char byte;
    const char* glyph;
  } rows[] = {
      {0x00, " "}, {0x01, "☺"}, {0x07, "•"}, {0x0A, "◙"}, {0x0D, "♪"},
      {0x1B, "←"}, {0x1F, "▼"}, {0x20, " "}, {0x41, "A"}, {0x7E, "~"},
      {0x7F, "⌂"}, {0x80, "Ç"}, {0x81, "ü"}, {0x9E, "₧"}, {0xB0, "░"},
      {0xB3, "│"}, {0xBF, "┐"}, {0xC4, "─"}, {0xCD, "═"}, {0xDA, "┌"},
      {0xDB, "█"}, {0xE1, "ß"}, {0xE6, "µ"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.byte));
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(row.byte))), row.glyph);
  }
}

TEST(Cp437Test, NoByteReachesTheTerminalRawAndEveryGlyphLeadsBack) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  const std::string utf8 = Cp437ToUtf8(all);
  for (unsigned char c : utf8) {
    EXPECT_FALSE(c < 0x20 || c == 0x7F) << "raw byte " << static_cast<int>(c);
  }
  // Distinct glyphs: the way back gives every byte but 0, whose glyph is the blank.
  std::string expected = all;
  expected[0] = ' ';
  EXPECT_EQ(Utf8ToCp437(utf8), expected);
}

TEST(Cp437Test, LinesKeepTheirLineEndsOnly) {
  EXPECT_EQ(Cp437LinesToUtf8("one\r\ntwo\nthree\rfour\x1B\r\n"), "one\ntwo\nthree♪four←\n");
}

TEST(Cp437Test, Utf8ToCp437MarksWhatHasNoByte) {
  const struct {
    std::string input;
    std::string expected;
  } rows[] = {
      {"Zürich ─ Ω", "Z\x81rich \xC4 \xEA"},
      {"line\r\n\t", "line\r\n\t"},
      {"€😀", "??"},
      {"\xC3", "?"},            // cut short
      {"\xC0\xAF", "??"},       // overlong
      {"\xED\xA0\x80", "???"},  // a surrogate
      {"\x80x", "?x"},          // a stray continuation byte
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(Utf8ToCp437(row.input), row.expected);
  }
}

}  // namespace
}  // namespace tally::platform
