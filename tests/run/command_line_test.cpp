#include "run/command_line.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(CommandLineTest, SplitsTheTailIntoHomeLogAndTimeMode) {
  struct Row {
    std::string raw;
    bool upperCase;
    std::string home;
    std::string log;
    bool timeSwitch;  // the bulletin shows the time of call
  };
  const Row rows[] = {
      {"C:\\SC C:\\PCB\\MAIN\\CALLER", true, "C:\\SC", "C:\\PCB\\MAIN\\CALLER", false},
      {"c:\\sc c:\\pcb\\caller /time", true, "C:\\SC", "C:\\PCB\\CALLER", true},
      // The switch goes with the character before it, which a batch file makes the separating
      // blank: without one, the log's last letter goes.
      {"C:\\SC C:\\LOG/TIME", true, "C:\\SC", "C:\\LO", true},
      {"C:\\SC  C:\\LOG", true, "C:\\SC", " C:\\LOG", false},
      {"C:\\SC  /TIME", true, "C:\\SC", "", true},
      {"   C:\\SC C:\\LOG", true, "C:\\SC", "C:\\LOG", false},
      {"C:\\SC C:\\LOG ", true, "C:\\SC", "C:\\LOG ", false},
      {"C:\\SC ", true, "C:\\SC", "", false},
      {"C:\\SC C:\\/TIME\\LOG", true, "C:\\SC", "C:\\/TIME\\LOG", false},
      // Only blanks lead; a tab is an ordinary character.
      {"\tC:\\SC C:\\LOG", true, "\tC:\\SC", "C:\\LOG", false},
      // The tail ends at the first CR or NUL.
      {"C:\\SC C:\\LOG\r /TIME", true, "C:\\SC", "C:\\LOG", false},
      {std::string("C:\\SC C:\\LOG\0 /TIME", 19), true, "C:\\SC", "C:\\LOG", false},
      // Where file names keep their case, the paths do too; the switch is found in any case.
      {"/srv/bbs/tally /srv/bbs/Caller /Time", false, "/srv/bbs/tally", "/srv/bbs/Caller", true},
      {"/home/sysop/tally ./caller", false, "/home/sysop/tally", "./caller", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.raw);
    const auto line = SplitCommandLine(NormalizeTail(row.raw, row.upperCase));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->homeDir, row.home);
    EXPECT_EQ(line->logPath, row.log);
    EXPECT_EQ(line->timeMode, row.timeSwitch ? TimeMode::TimeOfCall : TimeMode::Baud);
    EXPECT_FALSE(line->timeSwitchAlone);
  }
}

TEST(CommandLineTest, NoBlankMeansNoCommandLine) {
  for (const char* raw : {"", "   ", "C:\\SC", "  C:\\SC", "C:\\SC\r C:\\LOG"}) {
    SCOPED_TRACE(raw);
    EXPECT_FALSE(SplitCommandLine(NormalizeTail(raw, true)).has_value());
  }
}

TEST(CommandLineTest, TimeSwitchAloneIsTooShortToRemove) {
  for (const char* raw : {"C:\\SC /TIME", "C:\\SC /time"}) {
    SCOPED_TRACE(raw);
    const auto line = SplitCommandLine(NormalizeTail(raw, false));
    ASSERT_TRUE(line.has_value());
    EXPECT_TRUE(line->timeSwitchAlone);
    EXPECT_EQ(line->homeDir, "C:\\SC");
  }
}

TEST(CommandLineTest, AnOptionIsTheFirstWordInAnyCase) {
  EXPECT_EQ(OptionTail("--count-today C:\\SC C:\\LOG", "--COUNT-TODAY"), "C:\\SC C:\\LOG");
  EXPECT_EQ(OptionTail("  --Count-Today", "--COUNT-TODAY"), "");
  EXPECT_EQ(OptionTail("C:\\SC --COUNT-TODAY", "--COUNT-TODAY"), std::nullopt);
  EXPECT_EQ(OptionTail("--count-todays C:\\SC C:\\LOG", "--COUNT-TODAY"), std::nullopt);
}

}  // namespace
}  // namespace tally
