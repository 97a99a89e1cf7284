#include "run/read_config.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/failure.h"
#include "support/run_fixture.h"

namespace tally {
namespace {

using ReadConfigTest = test::RunFixture;

// A file of any length: its first fifteen lines are read, however far they reach, and a line 15
// that is not there is input past the end however much comes before it.
TEST_F(ReadConfigTest, ReadsTheFifteenLinesWhereverTheyEnd) {
  const std::string longTitle(100 * 1024, 'T');  // runs past the first read
  std::string lines;
  for (int i = 2; i <= 15; ++i) lines += "L" + std::to_string(i) + "\r\n";
  const struct {
    std::string what;
    std::string file;
    std::string title;
    std::string statColor;  // line 15
  } rows[] = {
      {"a short file", "T\r\n" + lines, "T", "L15"},
      {"a first line longer than the first read", longTitle + "\r\n" + lines, longTitle, "L15"},
      {"line 15 ends past the first read",
       "T\r\n" + lines.substr(0, lines.size() - 2) + std::string(100 * 1024, 'S') + "\r\nL16\r\n",
       "T", "L15" + std::string(100 * 1024, 'S')},
      {"a megabyte after line 15", "T\r\n" + lines + std::string(1 << 20, 'X'), "T", "L15"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    dir_.Write("TALLYDAY.CFG", row.file);
    const Config config = ReadConfig(state_);
    EXPECT_EQ(config.title, row.title);
    EXPECT_EQ(config.boardType, "L2");
    EXPECT_EQ(config.statColor, row.statColor);
  }
  dir_.Write("TALLYDAY.CFG", longTitle + "\r\n" + lines.substr(0, lines.size() - 6));
  EXPECT_EQ(test::FailureCode([&] { ReadConfig(state_); }), platform::kInputPastEnd);
}

TEST_F(ReadConfigTest, FifteenLinesThatEndEarlyAreReadOnceHoweverLongTheFile) {
  dir_.Write("TALLYDAY.CFG", "T\r\n" + std::string(14 * 10, '\n') + std::string(1 << 20, 'X'));
  ReadConfig(state_);
  EXPECT_EQ(files_.reads["TALLYDAY.CFG"], 1);
}

}  // namespace
}  // namespace tally
