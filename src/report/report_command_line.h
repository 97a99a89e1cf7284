#pragma once
// The command line of tallyday-report: the home folder, the command and its arguments, with the
// options anywhere after the program's name. A bad command line is a value with its message,
// never a failure.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "common/option_parser.h"
#include "platform/clock.h"
#include "report/top_callers.h"

namespace tally {

enum class ReportKind { Yesterday, Day, Top, Chart, Json, Last };

struct ReportOptions {
  std::string homeDir;
  ReportKind kind = ReportKind::Yesterday;
  platform::LocalTime date;          // Day: the day asked for
  int count = 0;                     // Top and Last: how many callers, or calls
  Measure measure = Measure::Calls;  // Top: what they are ranked by (--by)
  std::optional<int> days;           // --days: the period, today included
  TimeMode timeMode = TimeMode::Baud;
  bool json = false;       // Last: a JSON array instead of the bulletin (--json)
  std::string outputPath;  // empty: standard output
};

// Help: --help, the usage on standard output. Usage: no argument at all, the usage on standard
// error. UsageError: a bad command line, told in one line.
enum class ReportAction { Write, Help, Usage, UsageError };

using ReportCommand = ToolCommand<ReportAction, ReportOptions>;

// The line after a bad command line's own, in place of the whole usage.
inline constexpr std::string_view kSeeReportHelp = "see tallyday-report --help\n";

extern const std::string_view kReportUsage;

// The most that `top` and `--days` take.
inline constexpr int kMostOfANumber = 99999;
// The most days a chart takes: a year's, leap day included.
inline constexpr int kMostChartDays = 366;
// The most calls `last` lists: more than a board shows a caller at logon.
inline constexpr int kMostLastCalls = 999;

// `args` are the arguments after the program's name.
ReportCommand ParseReportCommandLine(const std::vector<std::string>& args);

}  // namespace tally
