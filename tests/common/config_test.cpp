/*
 * Checks how the bytes of a configuration file become lines, and the first fifteen lines the
 * fields of a Config. ParseConfig fails on a shorter file, while ConfigLines returns whatever
 * lines there are, up to a limit. The last test takes the board type alone and checks which
 * spellings select Wildcat.
 */
#include "common/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"
#include "support/failure_code.h"

namespace tally {
namespace {

// The text of each line carries its own number, so a field that took the wrong line shows which
// one it took. The last line gets an end too.
std::string Lines(int count, const char* end) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "L" + std::to_string(i) + end;
  return text;
}

TEST(ConfigTest, ReadsFifteenLinesWithEveryLineEnd) {
  struct Row {
    const char* name;
    std::string bytes;
  };
  // In the NUL row, substr(4) drops "L1" and its CR LF, and five bytes with a NUL inside replace
  // them. The length 5 is given because a string made from a plain literal would stop at the NUL;
  // the literal is split so that the 1 does not become part of the octal escape.
  const Row rows[] = {
      {"CR LF", Lines(15, "\r\n")},
      {"lone CR", Lines(15, "\r")},
      {"lone LF", Lines(15, "\n")},
      {"last line without an end", Lines(14, "\r\n") + "L15"},
      {"lines after the fifteenth ignored", Lines(20, "\r\n")},
      {"NUL bytes skipped", std::string("L\0"
                                        "1\r\n",
                                        5) +
                                Lines(15, "\r\n").substr(4)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Config config = ParseConfig(row.bytes);
    EXPECT_EQ(config.title, "L1");
    EXPECT_EQ(config.boardType, "L2");
    EXPECT_EQ(config.bulletinPath, "L3");
    EXPECT_EQ(config.userFilePath, "L4");
    EXPECT_EQ(config.frameColor, "L6");
    EXPECT_EQ(config.statColor, "L15");
  }
}

TEST(ConfigTest, KeepsEachLineExactly) {
  const Config config = ParseConfig(
      "  My Board  \r\nWildcat\r\n\r\nC:\\PCB\\USERS\r\n \r\n@X08\r\n@X0E\r\n\n\r\n"
      "9\r10\n11\r\n12\r\n13\r\n\t14");
  EXPECT_EQ(config.title, "  My Board  ");
  EXPECT_EQ(config.boardType, "Wildcat");
  EXPECT_EQ(config.bulletinPath, "");
  EXPECT_EQ(config.titleColor, " ");
  EXPECT_EQ(config.frameColor, "@X08");
  // LF then CR LF: two line ends, an empty line between them.
  EXPECT_EQ(config.fromColor, "");
  EXPECT_EQ(config.timeOrBaudColor, "");
  EXPECT_EQ(config.callsColor, "9");
  EXPECT_EQ(config.minutesColor, "10");
  EXPECT_EQ(config.statColor, "\t14");
}

// Fourteen ended lines stay fourteen: the nothing after the last line end is not a fifteenth,
// empty line.
TEST(ConfigTest, FewerThanFifteenLinesIsInputPastEnd) {
  for (const std::string& bytes : {std::string(), Lines(14, "\r\n"), Lines(14, "\n")}) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(test::FailureCode([&] { ParseConfig(bytes); }), platform::kInputPastEnd);
  }
}

// The lines as a check of a board shows them, and counts a file of fewer than fifteen.
TEST(ConfigTest, ConfigLinesAreTheLinesParseConfigReads) {
  const struct {
    const char* what;
    std::string bytes;
    std::size_t most;
    std::vector<std::string> lines;
  } rows[] = {
      {"an empty file", "", 15, {}},
      {"one line without an end", "L1", 15, {"L1"}},
      {"a line end ends a line, and starts none", "L1\r\n", 15, {"L1"}},
      {"an empty line before the end", "L1\r\n\r\n", 15, {"L1", ""}},
      {"each line end counts once", "L1\rL2\nL3\r\nL4", 15, {"L1", "L2", "L3", "L4"}},
      {"no more than asked for", Lines(20, "\r\n"), 2, {"L1", "L2"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ConfigLines(row.bytes, row.most), row.lines);
  }
  EXPECT_EQ(ConfigLines(Lines(14, "\n"), 15).size(), 14u);
}

// The whole text must match apart from case. ParseConfig keeps blanks, so a board type with a
// blank before or after it does not select Wildcat.
TEST(ConfigTest, OnlyWildcatInAnyCaseSelectsWildcat) {
  const struct {
    const char* boardType;
    bool wildcat;
  } rows[] = {{"WILDCAT", true},   {"wildcat", true}, {"WildCat", true},  {"WILDCAT ", false},
              {"Wildcat!", false}, {"", false},       {"PCBOARD", false}, {" WILDCAT", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.boardType);
    Config config;
    config.boardType = row.boardType;
    EXPECT_EQ(IsWildcat(config), row.wildcat);
  }
}

}  // namespace
}  // namespace tally
