#include "report/report.h"

#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "common/calendar.h"
#include "common/config.h"
#include "common/failure_message.h"
#include "daily/bulletin.h"
#include "daily/date_line.h"
#include "platform/failure.h"
#include "platform/paths.h"
#include "report/call_chart.h"
#include "report/json_report.h"
#include "report/period.h"
#include "report/report_command_line.h"
#include "report/stored_days.h"
#include "report/top_callers.h"

namespace tally {

namespace {

constexpr std::string_view kProgram = "tallyday-report: ";
constexpr int kDefaultPeriodDays = 30;  // of top and chart

// Stands in for the table of a day nobody called.
constexpr std::string_view kNoCallersThatDay = "No one called that day.";

// Where a report stands, for the one handler: what it is doing with which file.
struct ReportState {
  FileStage stage = FileStage::Read;
  std::string path;  // the file being read or written
};

std::string DayBulletin(const Config& config, const ReportOptions& options,
                        const StoredDays& stored, int dayNumber) {
  std::optional<std::vector<CallerRecord>> callers;
  if (const StoredDay* day = FindDay(stored, dayNumber)) callers = DayCallers(stored, *day);
  return BuildBulletin(config, options.timeMode, BuildDateLine(DateOfDay(dayNumber)), callers,
                       CentredText(kNoCallersThatDay));
}

// The days a report of `options.days` days (30 unless given) up to `today` covers: none before
// the first day the files hold.
Period PeriodOf(const ReportOptions& options, const StoredDays& stored, int today) {
  std::optional<int> firstHeld;
  if (!stored.days.empty()) firstHeld = stored.days.front().dayNumber;
  return CoveredPeriod(options.days.value_or(kDefaultPeriodDays), today, firstHeld);
}

// Hands each stored day of `period` to `visit`, oldest first: its day number and its caller
// records, 65 bytes each, valid while `visit` runs.
template <typename Visit>
void VisitDays(const StoredDays& stored, const Period& period, Visit visit) {
  for (const StoredDay& day : stored.days) {
    if (day.dayNumber >= period.first && day.dayNumber <= period.last) {
      visit(day.dayNumber, DayRecords(stored, day));
    }
  }
}

std::string TopBulletin(const Config& config, const ReportOptions& options,
                        const StoredDays& stored, int today) {
  const Period period = PeriodOf(options, stored, today);
  CallerTally tally;
  VisitDays(stored, period, [&](int, std::string_view records) { tally.AddDay(records); });
  return BuildTopBulletin(
      config, options.measure, TopHeading(options.measure, options.count, period),
      tally.Top(options.measure, static_cast<std::size_t>(options.count)), period.days());
}

std::string ChartBulletin(const Config& config, const ReportOptions& options,
                          const StoredDays& stored, int today) {
  const Period period = PeriodOf(options, stored, today);
  CallerTally tally;
  CallChart chart(period);
  VisitDays(stored, period, [&](int dayNumber, std::string_view records) {
    tally.AddDay(records);
    AddDay(chart, dayNumber, records);
  });
  return BuildChartBulletin(config, chart, tally.Totals());
}

std::string JsonReport(const ReportOptions& options, const StoredDays& stored,
                       const platform::LocalTime& today) {
  const int last = DayNumber(today);
  std::vector<JsonDay> days;
  for (auto day = stored.days.rbegin(); day != stored.days.rend(); ++day) {
    if (options.days && (day->dayNumber > last || day->dayNumber <= last - *options.days)) {
      continue;
    }
    days.push_back({day->date, DayCallers(stored, *day)});
  }
  return BuildJsonReport(today, days);
}

// The report's one straight pass once its command line is read: the home folder's files, the
// text, and the text written out. Returns the exit status.
int ReportSteps(const ReportOptions& options, platform::Files& files,
                const platform::LocalTime& today, ReportStreams streams, ReportState& state) {
  if (options.kind == ReportKind::Day && DayNumber(options.date) > DayNumber(today)) {
    streams.err << kProgram << "unknown date " << IsoDate(options.date) << ": it is after today, "
                << IsoDate(today) << "\n";
    return kReportBadInput;
  }
  Config config;
  if (options.kind != ReportKind::Json) {
    state.path = platform::HomeFile(options.homeDir, "TALLYDAY.CFG");
    config =
        ParseConfig(platform::ReadWhole(*files.Open(state.path, platform::OpenMode::ReadShared)));
  }
  const StoredDays stored = ReadStoredDays(files, options.homeDir, state.path);
  for (const std::string& damage : stored.damage) streams.err << kProgram << damage << "\n";

  std::string text;
  switch (options.kind) {
    case ReportKind::Yesterday:
      text = DayBulletin(config, options, stored, DayNumber(today) - 1);
      break;
    case ReportKind::Day:
      text = DayBulletin(config, options, stored, DayNumber(options.date));
      break;
    case ReportKind::Top: text = TopBulletin(config, options, stored, DayNumber(today)); break;
    case ReportKind::Chart: text = ChartBulletin(config, options, stored, DayNumber(today)); break;
    case ReportKind::Json: text = JsonReport(options, stored, today); break;
  }

  state.stage = FileStage::Write;
  if (options.outputPath.empty()) {
    streams.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    streams.out.flush();
    // A full disk or a closed pipe behind standard output: the report did not get out.
    if (!streams.out) {
      streams.err << kProgram << "cannot write standard output\n";
      return kReportFailed;
    }
  } else {
    state.path = options.outputPath;
    platform::WriteWholeFile(files, state.path, text);
  }
  return stored.damage.empty() ? 0 : kReportBadInput;
}

}  // namespace

int RunReport(const std::vector<std::string>& args, platform::Files& files, platform::Clock& clock,
              ReportStreams streams) {
  const ReportCommand command = ParseReportCommandLine(args);
  if (command.action == ReportAction::Help) {
    streams.out << kReportUsage;
    return 0;
  }
  if (command.action == ReportAction::UsageError) {
    streams.err << kProgram << command.error << "\n" << kReportUsage;
    return kReportBadInput;
  }
  // The one place a failure of this program is caught: it names the file and ends the report.
  ReportState state;
  try {
    return ReportSteps(command.options, files, clock.Now(), streams, state);
  } catch (const platform::Failure& failure) {
    if (failure.code() == platform::kPathNotFound && state.stage == FileStage::Read) {
      streams.err << kProgram << "no home folder " << command.options.homeDir << " (cannot read "
                  << state.path << ")\n";
    } else {
      streams.err << FailureMessage(kProgram, state.stage, state.path, failure.code()) << "\n";
    }
  } catch (const std::bad_alloc&) {
    streams.err << kProgram << "out of memory\n";
  }
  return kReportFailed;
}

}  // namespace tally
