#pragma once
// The command line of tallyday-report: the home folder, the command and its arguments, with the
// options anywhere after the program's name. A bad command line is a value with its message,
// never a failure.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "platform/clock.h"
#include "report/top_callers.h"

namespace tally {

enum class ReportKind { Yesterday, Day, Top, Chart, Json };

struct ReportOptions {
  std::string homeDir;
  ReportKind kind = ReportKind::Yesterday;
  platform::LocalTime date;          // Day: the day asked for
  int count = 0;                     // Top: how many callers
  Measure measure = Measure::Calls;  // Top: what they are ranked by (--by)
  std::optional<int> days;           // --days: the period, today included
  TimeMode timeMode = TimeMode::Baud;
  std::string outputPath;  // empty: standard output
};

enum class ReportAction { Write, Help, UsageError };

struct ReportCommand {
  ReportAction action = ReportAction::UsageError;
  ReportOptions options;  // Write only
  std::string error;      // UsageError only: what is wrong, without the usage text
};

extern const std::string_view kReportUsage;

// The most that `top` and `--days` take.
inline constexpr int kMostOfANumber = 99999;
// The most days a chart takes: a year's, leap day included.
inline constexpr int kMostChartDays = 366;

// `args` are the arguments after the program's name.
ReportCommand ParseReportCommandLine(const std::vector<std::string>& args);

}  // namespace tally
