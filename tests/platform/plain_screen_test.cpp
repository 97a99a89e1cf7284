#include "platform/plain_screen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tally::platform {
namespace {

class CountingBuffer final : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  int sync() override {
    ++flushes;
    return 0;
  }
};

class PlainScreenTest : public ::testing::Test {
 protected:
  void StatusLine(int row, std::string_view text) {
    screen_.MoveTo(row, 3);
    screen_.Write("  \xFE", 15);
    screen_.Write(text, 11);
    screen_.EndLine();
  }

  CountingBuffer buffer_;
  std::ostream out_{&buffer_};
  std::ostringstream err_;
  PlainScreen screen_{out_, err_};
};

TEST_F(PlainScreenTest, KeepsTheLinesAndDropsTheFrame) {
  const std::string edge = "\xDA" + std::string(78, '\xC4') + "\xBF";
  screen_.Clear();
  screen_.MoveTo(1, 1);
  screen_.Write(edge, 8);
  screen_.MoveTo(2, 1);
  screen_.Write("\xB3", 8);
  screen_.MoveTo(2, 80);
  screen_.Write("\xB3", 8);
  screen_.MoveTo(2, 32);
  screen_.Write("TallyDay v2.00", 14);
  screen_.EndLine();
  screen_.MoveTo(3, 34);
  screen_.Write("Orvane Works", 13);
  screen_.MoveTo(7, 1);
  screen_.Write(edge, 8);
  StatusLine(9, " Reading CallerLog Information...");
  screen_.MoveTo(10, 3);
  screen_.Write("  \xFE", 12);
  screen_.Write(" Error:  ", 11);
  screen_.Write("File C:\\SC\\TALLYDAY.CFG not found", 11);
  screen_.EndLine();
  screen_.MoveTo(24, 1);
  screen_.Write("not ended", 8);
  screen_.Finish();
  EXPECT_EQ(buffer_.str(),
            "TallyDay v2.00\n"
            "■ Reading CallerLog Information...\n"
            "■ Error:  File C:\\SC\\TALLYDAY.CFG not found\n");
}

TEST_F(PlainScreenTest, EachEndedLineIsOneLine) {
  screen_.MoveTo(13, 3);
  screen_.Write("", 11);
  screen_.EndLine();
  screen_.MoveTo(14, 3);
  screen_.EndLine();
  StatusLine(15, " Creating \"" + std::string(90, 'W') + "\"");
  screen_.MoveTo(16, 3);
  screen_.Write("  a\x1B[31m  b ", 11);
  screen_.EndLine();
  EXPECT_EQ(buffer_.str(), "\n\n■ Creating \"" + std::string(90, 'W') + "\"\na←[31m  b \n");
  EXPECT_EQ(buffer_.flushes, 4);
}

TEST_F(PlainScreenTest, StandardErrorGetsUtf8WithLfLineEnds) {
  screen_.WriteStandardError("\xC4\xC4\r\nrecord\r\n");
  EXPECT_EQ(err_.str(), "──\nrecord\n");
  EXPECT_EQ(buffer_.str(), "");
}

}  // namespace
}  // namespace tally::platform
