#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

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

TEST(Cp437Test, NoByteReachesTheTerminalRawAndEveryByteHasItsOwnGlyph) {
  std::set<std::string> glyphs;
  for (int byte = 1; byte < 256; ++byte) {
    const std::string glyph = Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
    for (unsigned char c : glyph) {
      EXPECT_FALSE(c < 0x20 || c == 0x7F) << "raw byte " << static_cast<int>(c);
    }
    glyphs.insert(glyph);
  }
  EXPECT_EQ(glyphs.size(), 255u);
  EXPECT_EQ(Cp437ToUtf8(std::string(1, '\0')), " ");
}

TEST(Cp437Test, LinesKeepTheirLineEndsOnly) {
  const struct {
    std::string_view cp437;
    std::string utf8;
  } rows[] = {
      {"one\r\ntwo\nthree\rfour\x1B\r\n", "one\ntwo\nthree♪four←\n"},
      {"\r\nafter an empty line", "\nafter an empty line"},
      // A CR that ends the text is a glyph, whatever lies after the text.
      {std::string_view("cut\r\n").substr(0, 4), "cut♪"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.utf8);
    EXPECT_EQ(Cp437LinesToUtf8(row.cp437), row.utf8);
  }
}

TEST(Cp437Test, AConsoleOfTheCodePageGetsTheBytesThemselves) {
  EXPECT_EQ(ScreenText(std::string("Z\x81rich \xC4\0\x1B", 10), Glyphs::Cp437),
            "Z\x81rich \xC4 \x1B");
  EXPECT_EQ(ScreenLines("one\r\ntwo\nthree\rfour\r\n", Glyphs::Cp437), "one\ntwo\nthree\rfour\n");
  EXPECT_EQ(ScreenText("\x81\x01", Glyphs::Utf8), "ü☺");
  EXPECT_EQ(ScreenLines("\x81\r\n", Glyphs::Utf8), "ü\n");
}

}  // namespace
}  // namespace tally::platform
