#include "logs/call_ends.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/log_builders.h"
#include "support/wildcat_builders.h"

namespace tally {
namespace {

using Ends = std::vector<std::int64_t>;

// The lines of one PCBoard call: its caller line, a download, its logoff line, the minutes and
// the separator that closes it: five 64-byte lines.
std::vector<std::string> PcboardCall(std::string_view name, std::string_view time) {
  return {test::CallerLine(std::string(name) + " (2400) (Q) DALLAS, TX", "", "12-22-26", time),
          "(D) GAMES.ZIP", test::DateLine("12-22-26", time, "Caller logged off"),
          "MINUTES USED: 12", test::SeparatorLine()};
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

TEST(CallEndsTest, PcboardCallsEndAfterTheirSeparatorsButTheLastCallsOwn) {
  const auto john = PcboardCall("JOHN DOE", "09:20");
  const auto mary = PcboardCall("MARY ROE", "10:40");
  const auto kate = PcboardCall("KATE MORRIS", "11:31");
  const std::vector<std::string> hangUp = {test::DateLine("12-22-26", "11:40", "Hung up"),
                                           test::SeparatorLine()};
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::int64_t start;
    Ends ends;
  } rows[] = {
      {"nothing new", {}, 640, {}},
      {"the last call alone", kate, 640, {}},
      {"two calls before the last", Joined({john, mary, kate}), 640, {640 + 320, 640 + 640}},
      {"a hang-up last: the call before it is not the analyser's",
       Joined({john, hangUp}),
       64,
       {64 + 320}},
      {"a separator with blanks before it",
       Joined({{"   " + test::SeparatorLine()}, kate}),
       0,
       {64}},
      {"a log whose last call has no separator yet",
       Joined(
           {john, mary, {test::CallerLine("KATE MORRIS (2400) (Q) X", "", "12-22-26", "11:31")}}),
       0,
       {320}},
      {"separators alone",
       {test::SeparatorLine(), test::SeparatorLine(), test::SeparatorLine()},
       0,
       {64, 128}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(PcboardEarlierCallEnds(test::CallerLog(row.lines), row.start), row.ends);
  }
  // Bytes that are not whole lines have no line where its run saw it.
  EXPECT_EQ(PcboardEarlierCallEnds(test::CallerLog(Joined({john, mary, kate})) + "\x1A", 0),
            Ends());
  // A line of blanks before a separator ends no call, though the analyser reads the separator's
  // text for it.
  std::string blanks = test::CallerLog(Joined({john, mary}));
  blanks.replace(192, 64, std::string(64, ' '));
  EXPECT_EQ(PcboardEarlierCallEnds(blanks, 0), Ends({320}));
}

TEST(CallEndsTest, WildcatCallsEndWhereTheTimeLineAfterTheirClosingLineStarts) {
  const std::string log = test::ActivityLog({
      "Activity log of node 1",                               // 0
      "09:00 John Doe [1] - Dallas, TX at 2400 on 12/22/26",  // 24
      "   * FILE [1] DOWNLOADED GAMES.ZIP",                   // 77
      "09:20 NODE 1 Logged off normally: 20 min",             // 113
      "   * NEW USER ADDED",                                  // 155: after the closing line
      "10:00 Mary Roe [1] - Tulsa, OK at 9600 on 12/22/26",   // 176
      "10:40 NODE 1 Logged off normally: 40 min",             // 228
      "11:00 Kate Morris [1] - Toronto at 2400 on 12/22/26",  // 270
      "11:31 NODE 1 DROPPING CARRIER: 31 min",                // 323
  });
  ASSERT_EQ(log.find("10:00 Mary"), 176u);
  ASSERT_EQ(log.find("11:00 Kate"), 270u);
  const struct {
    const char* what;
    std::string bytes;
    std::int64_t start;
    bool startsALine;
    Ends ends;
  } rows[] = {
      {"the whole log", log, 0, true, {176, 270}},
      {"from the end of John's call", log.substr(176), 176, true, {270}},
      {"from the middle of a line", log.substr(180), 180, false, {270}},
      {"a start that is a line's: its time line is the first",
       log.substr(113),
       113,
       true,
       {176, 270}},
      {"the last call alone", log.substr(270), 270, true, {}},
      {"a closing line alone after the last call",
       log + test::ActivityLog({"11:40 NODE 1 DROPPING CARRIER: 0 min"}),
       0,
       true,
       {176, 270, 362}},
      {"two opening lines: the first call never closed",
       test::ActivityLog({"09:00 John Doe [1] - Dallas, TX at 2400 on 12/22/26",
                          "09:30 Mary Roe [1] - Tulsa, OK at 9600 on 12/22/26",
                          "09:40 NODE 1 Logged off normally: 10 min",
                          "10:00 Kate Morris [1] - Toronto at 2400 on 12/22/26",
                          "10:10 NODE 1 Logged off normally: 10 min"}),
       0,
       true,
       {147}},
      {"a log without its last line end", log.substr(0, log.size() - 2), 0, true, {176, 270}},
      {"LF alone ends a line too",
       "09:00 A [1] - X at 1 on 12/22/26\n09:10 NODE 1 Logged off: 1 min\n"
       "09:20 B [1] - X at 1 on 12/22/26\n09:30 NODE 1 Logged off: 1 min\n",
       0,
       true,
       {64}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(WildcatEarlierCallEnds(row.bytes, row.start, row.startsALine), row.ends);
  }
}

}  // namespace
}  // namespace tally
