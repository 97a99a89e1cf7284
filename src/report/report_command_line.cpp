#include "report/report_command_line.h"

#include "common/calendar.h"

namespace tally {

const std::string_view kReportUsage =
    "Usage: tallyday-report HOMEDIR COMMAND [ARGUMENTS] [-o FILE]\n"
    "Writes a bulletin or a JSON document from the days that TallyDay keeps in HOMEDIR:\n"
    "TALLYDAY.DAT (the day of its last call) and TALLYDAY.HST (the finished days, kept when the\n"
    "file exists).\n"
    "  yesterday [--time]      the bulletin of the day before today\n"
    "  day DATE [--time]       the bulletin of DATE (YYYY-MM-DD or mm-dd-yyyy)\n"
    "  top N [--by MEASURE] [--days D]\n"
    "                          the N callers with the most of MEASURE in the last D days\n"
    "                          (30), today included; MEASURE is calls (unless given),\n"
    "                          minutes, messages, uploads or downloads\n"
    "  chart [--days D]        the calls per day and per weekday of the last D days (30, at\n"
    "                          most 366), today included\n"
    "  json [--days D]         today and the stored days (or the last D) as JSON\n"
    "  last N [--time]         the N newest calls (1 to 999), newest first: today's, then\n"
    "                          the stored days', each caller's latest of the day\n"
    "  last N --json           the same calls as a JSON array\n"
    "  --time                  each caller's time of call instead of the speed\n"
    "  -o FILE                 write FILE (beside it, then renamed over it) instead of\n"
    "                          standard output\n"
    "  --help                  show this text\n"
    "  --version               show the version (given alone)\n";

namespace {

ReportCommand UsageError(const std::string& error) {
  return Refused<ReportCommand>(error);
}

// A whole number from 1 to kMostOfANumber written in decimal digits alone.
std::optional<int> PositiveNumber(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1) return std::nullopt;
  return value;
}

constexpr std::string_view kMeasureNames = "calls, minutes, messages, uploads or downloads";

std::string BadNumber(std::string_view what, std::string_view text, int most = kMostOfANumber) {
  return "bad number \"" + std::string(text) + "\" for " + std::string(what) +
         ": give a whole number from 1 to " + std::to_string(most);
}

}  // namespace

ReportCommand ParseReportCommandLine(const std::vector<std::string>& args) {
  ReportCommand command;
  if (args.empty()) {
    command.action = ReportAction::Usage;
    return command;
  }
  ReportOptions& options = command.options;
  bool byGiven = false;
  const Option known[] = {
      {.names = {"--time"}, .take = Sets(options.timeMode, TimeMode::TimeOfCall)},
      {.names = {"--json"}, .take = Sets(options.json, true)},
      {.names = {"--days"},
       .value = OptionValue::Any,
       .needs = "a number of days",
       .once = true,
       .take = [&](const std::string& value) -> OptionError {
         options.days = PositiveNumber(value);
         if (!options.days) return BadNumber("--days", value);
         return {};
       }},
      {.names = {"--by"},
       .value = OptionValue::Any,
       .needs = "a measure: " + std::string(kMeasureNames),
       .once = true,
       .take = [&](const std::string& value) -> OptionError {
         const auto measure = MeasureNamed(value);
         if (!measure) {
           return "unknown measure \"" + value + "\": give one of " + std::string(kMeasureNames);
         }
         options.measure = *measure;
         byGiven = true;
         return {};
       }},
      OutputOption(options.outputPath),
  };
  const ParsedOptions parsed = ParseOptions(args, known);
  if (parsed.end != OptionsEnd::Words) return CommandOfEnd<ReportCommand>(parsed);
  const std::vector<std::string>& words = parsed.words;
  if (words.empty()) return UsageError("no home folder");
  if (words[0].empty()) return UsageError("the home folder is empty");
  if (words.size() == 1) return UsageError("no command after the home folder");
  options.homeDir = words[0];
  const std::string& name = words[1];
  const std::vector<std::string> arguments(words.begin() + 2, words.end());
  const auto takes = [&](std::size_t count) { return arguments.size() == count; };
  if (name == "yesterday") {
    options.kind = ReportKind::Yesterday;
    if (!takes(0)) return UsageError("yesterday takes no argument, got " + arguments[0]);
  } else if (name == "day") {
    options.kind = ReportKind::Day;
    if (!takes(1)) return UsageError("day takes one date (YYYY-MM-DD or mm-dd-yyyy)");
    const auto date = ParseReportDate(arguments[0]);
    if (!date) {
      return UsageError("unknown date \"" + arguments[0] +
                        "\": give a day of the calendar as YYYY-MM-DD or mm-dd-yyyy");
    }
    options.date = *date;
  } else if (name == "top") {
    options.kind = ReportKind::Top;
    if (!takes(1)) return UsageError("top takes one number: how many callers");
    const auto count = PositiveNumber(arguments[0]);
    if (!count) return UsageError(BadNumber("top", arguments[0]));
    options.count = *count;
  } else if (name == "chart") {
    options.kind = ReportKind::Chart;
    if (!takes(0)) return UsageError("chart takes no argument, got " + arguments[0]);
    if (options.days > kMostChartDays) {
      return UsageError("a chart takes at most " + std::to_string(kMostChartDays) + " days, not " +
                        std::to_string(*options.days));
    }
  } else if (name == "json") {
    options.kind = ReportKind::Json;
    if (!takes(0)) return UsageError("json takes no argument, got " + arguments[0]);
  } else if (name == "last") {
    options.kind = ReportKind::Last;
    if (!takes(1)) return UsageError("last takes one number: how many calls");
    const auto count = PositiveNumber(arguments[0]);
    if (!count || *count > kMostLastCalls) {
      return UsageError(BadNumber("last", arguments[0], kMostLastCalls));
    }
    options.count = *count;
  } else {
    return UsageError("unknown command " + name);
  }
  const bool forDays = options.kind == ReportKind::Top || options.kind == ReportKind::Chart ||
                       options.kind == ReportKind::Json;
  if (options.days && !forDays) return UsageError("--days goes with top, chart and json");
  if (byGiven && options.kind != ReportKind::Top) return UsageError("--by goes with top");
  const bool timeGiven = options.timeMode == TimeMode::TimeOfCall;
  if (timeGiven && forDays) return UsageError("--time goes with yesterday, day and last");
  if (options.json && options.kind != ReportKind::Last) {
    return UsageError("--json goes with last (json is a command of its own)");
  }
  if (options.json && timeGiven) return UsageError("--time goes with the bulletin, not --json");
  command.action = ReportAction::Write;
  return command;
}

}  // namespace tally
