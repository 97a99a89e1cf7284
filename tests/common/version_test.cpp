#include "common/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tally {
namespace {

TEST(VersionTest, OnlyVersionAloneInAnyCaseAsksForIt) {
  const struct {
    std::vector<std::string> args;
    bool asks;
  } rows[] = {
      {{"--version"}, true},
      {{"--VERSION"}, true},  // as Windows and DOS batch files may pass it on
      {{"--Version"}, true},
      {{}, false},
      {{"-version"}, false},
      {{"--version", "--html"}, false},
      {{"WHOTODAY", "--version"}, false},
      {{"--version "}, false},
      {{"--versions"}, false},
  };
  for (const auto& row : rows) {
    std::string shown;
    for (const std::string& arg : row.args) shown += "[" + arg + "]";
    SCOPED_TRACE(shown);
    EXPECT_EQ(AsksForVersion(row.args), row.asks);
  }
}

}  // namespace
}  // namespace tally
