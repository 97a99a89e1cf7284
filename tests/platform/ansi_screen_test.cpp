#include "platform/ansi_screen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tally::platform {
namespace {

// A stream buffer that counts how often it was flushed.
class CountingBuffer final : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  int sync() override {
    ++flushes;
    return 0;
  }
};

class AnsiScreenTest : public ::testing::Test {
 protected:
  // What the screen wrote since the last call.
  std::string Output() {
    std::string text = buffer_.str();
    buffer_.str("");
    return text;
  }

  CountingBuffer buffer_;
  std::ostream out_{&buffer_};
  std::ostringstream err_;
  AnsiScreen screen_{out_, err_};
};

TEST_F(AnsiScreenTest, ClearPaintsTheScreenBlueAndHomes) {
  screen_.Clear();
  EXPECT_EQ(Output(), "\x1b[44m\x1b[2J\x1b[H");
  screen_.Write("\xDA\xC4", 8);
  EXPECT_EQ(Output(), "\x1b[90m┌─");
}

TEST_F(AnsiScreenTest, WritesAtAnAbsolutePositionInItsColor) {
  screen_.Clear();
  Output();
  screen_.MoveTo(9, 3);
  screen_.Write("  \xFE", 12);
  screen_.Write(" Error:  \x1B[31m", 11);
  EXPECT_EQ(Output(), "\x1b[9;3H\x1b[91m  ■\x1b[96m Error:  ←[31m");
}

TEST_F(AnsiScreenTest, MapsTheDosColorsOntoAnsiForegrounds) {
  const int expected[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int color = 0; color < 16; ++color) {
    SCOPED_TRACE(color);
    screen_.MoveTo(1, 1);
    screen_.Write("x", color);
    EXPECT_EQ(Output(), "\x1b[1;1H\x1b[" + std::to_string(expected[color]) + "mx");
  }
}

TEST_F(AnsiScreenTest, TextPastColumn80GoesOnAtColumn1OfTheNextRowByPositioning) {
  screen_.MoveTo(9, 78);
  screen_.Write("abcde", 11);
  screen_.Write("f", 14);
  EXPECT_EQ(Output(), "\x1b[9;78H\x1b[96mabc\x1b[10;1Hde\x1b[93mf");

  // Exactly to column 80: the next write is placed, not left to the terminal's wrap.
  screen_.MoveTo(12, 79);
  screen_.Write("gh", 11);
  screen_.Write("i", 11);
  EXPECT_EQ(Output(), "\x1b[12;79H\x1b[96mgh\x1b[13;1H\x1b[96mi");
}

TEST_F(AnsiScreenTest, TextPastTheLastCellIsDropped) {
  screen_.MoveTo(25, 78);
  screen_.Write("xyz-dropped", 15);
  screen_.Write("more", 15);
  screen_.MoveTo(26, 1);
  screen_.Write("below", 15);
  screen_.MoveTo(5, 0);
  screen_.Write("left", 15);
  EXPECT_EQ(Output(), "\x1b[25;78H\x1b[97mxyz");
}

TEST_F(AnsiScreenTest, EndLineFlushesAndGoesToTheNextRow) {
  screen_.MoveTo(9, 3);
  screen_.Write("ab", 11);
  EXPECT_EQ(buffer_.flushes, 0);
  screen_.EndLine();
  EXPECT_EQ(buffer_.flushes, 1);
  screen_.Write("c", 11);
  EXPECT_EQ(Output(), "\x1b[9;3H\x1b[96mab\x1b[10;1H\x1b[96mc");
}

TEST_F(AnsiScreenTest, FinishLeavesTheCursorAtRow24AndResetsTheColors) {
  screen_.MoveTo(24, 1);
  screen_.Finish();
  EXPECT_EQ(Output(), "\x1b[24;1H\x1b[0m");
  EXPECT_EQ(buffer_.flushes, 1);
}

TEST_F(AnsiScreenTest, StandardErrorGetsUtf8WithLfLineEnds) {
  screen_.WriteStandardError("\xC4\xC4\r\n03-05-1995  Error in TallyDay: 53\r\n\x1B\r\n");
  EXPECT_EQ(err_.str(), "──\n03-05-1995  Error in TallyDay: 53\n←\n");
  EXPECT_EQ(Output(), "");
}

}  // namespace
}  // namespace tally::platform
