#include "common/option_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tally {
namespace {

// What the tools' own command lines do not show: the short --help, an option by its other name,
// an empty or dashed argument after an option, and which of two ends comes first.
TEST(OptionParserTest, WalksTheArgumentsInOrderToTheFirstEnd) {
  const struct {
    std::vector<std::string> args;
    OptionsEnd end;
    std::vector<std::string> words;  // Words
    std::string taken;               // Words: what the options were given, in order
    std::string error;               // Error
  } rows[] = {
      {{"-h", "--count"}, OptionsEnd::Help, {}, "", ""},
      {{"--count", "bad", "--help"}, OptionsEnd::Error, {}, "", "bad count \"bad\""},
      {{"--help", "--count", "bad"}, OptionsEnd::Help, {}, "", ""},
      {{"--output", ""}, OptionsEnd::Error, {}, "", "--output needs a file name"},
      {{"-o", "A", "--output", "B"}, OptionsEnd::Error, {}, "", "only one --output is allowed"},
      {{"--count", "", "-o", "-"}, OptionsEnd::Words, {}, "count= o=-", ""},
      {{"--count", "-1", "x", "--output", "--loud"},
       OptionsEnd::Words,
       {"x"},
       "count=-1 o=--loud",
       ""},
      {{"--loud", "a", "--loud"}, OptionsEnd::Words, {"a"}, "loud loud o=", ""},
      {{"a", "-", "", "--", "--loud", "-h", "--"},
       OptionsEnd::Words,
       {"a", "-", "", "--loud", "-h", "--"},
       "o=",
       ""},
  };
  for (const auto& row : rows) {
    std::string joined;
    for (const std::string& arg : row.args) joined += "[" + arg + "]";
    SCOPED_TRACE(joined);
    std::string taken;
    std::string output;
    const Option options[] = {
        {.names = {"--loud"},
         .take = [&](const std::string&) -> OptionError {
           taken += "loud ";
           return {};
         }},
        {.names = {"--count"},
         .value = OptionValue::Any,
         .needs = "a count",
         .take = [&](const std::string& value) -> OptionError {
           if (value == "bad") return "bad count \"" + value + "\"";
           taken += "count=" + value + " ";
           return {};
         }},
        OutputOption(output),
    };
    const ParsedOptions parsed = ParseOptions(row.args, options);
    EXPECT_EQ(parsed.end, row.end);
    EXPECT_EQ(parsed.error, row.error);
    if (row.end == OptionsEnd::Words) {
      EXPECT_EQ(parsed.words, row.words);
      EXPECT_EQ(taken + "o=" + output, row.taken);
    }
  }
}

}  // namespace
}  // namespace tally
