#include "report/report_command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tally {
namespace {

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

TEST(ReportCommandLineTest, CountsAndPeriodsFromOneToTheMostAreTaken) {
  const struct {
    std::vector<std::string> args;
    ReportKind kind;
    int count;
    std::optional<int> days;
  } rows[] = {
      {{"HOME", "top", "1"}, ReportKind::Top, 1, std::nullopt},
      {{"HOME", "top", "99999"}, ReportKind::Top, 99999, std::nullopt},
      {{"HOME", "top", "00012"}, ReportKind::Top, 12, std::nullopt},
      {{"HOME", "top", "3", "--days", "1"}, ReportKind::Top, 3, 1},
      {{"HOME", "top", "1", "--days", "99999"}, ReportKind::Top, 1, 99999},
      {{"HOME", "json", "--days", "1"}, ReportKind::Json, 0, 1},
      {{"--days", "2", "HOME", "json"}, ReportKind::Json, 0, 2},
      {{"HOME", "json"}, ReportKind::Json, 0, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Joined(row.args));
    const ReportCommand command = ParseReportCommandLine(row.args);
    EXPECT_EQ(command.action, ReportAction::Write) << command.error;
    EXPECT_EQ(command.options.homeDir, "HOME");
    EXPECT_EQ(command.options.kind, row.kind);
    EXPECT_EQ(command.options.count, row.count);
    EXPECT_EQ(command.options.days, row.days);
  }
}

TEST(ReportCommandLineTest, EachCommandRefusesAnArgumentItDoesNotTake) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } rows[] = {
      {{"HOME", "json", "extra"}, "json takes no argument, got extra"},
      {{"HOME", "json", "--days", "3", "7"}, "json takes no argument, got 7"},
      {{"HOME", "json", "-"}, "json takes no argument, got -"},
      {{"HOME", "yesterday", "2026-12-21"}, "yesterday takes no argument, got 2026-12-21"},
      {{"HOME", "top", "3", "4"}, "top takes one number: how many callers"},
      {{"HOME", "day", "2026-12-21", "2026-12-20"},
       "day takes one date (YYYY-MM-DD or mm-dd-yyyy)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Joined(row.args));
    const ReportCommand command = ParseReportCommandLine(row.args);
    EXPECT_EQ(command.action, ReportAction::UsageError);
    EXPECT_EQ(command.error, row.error);
  }
}

}  // namespace
}  // namespace tally
