#include "report/report.h"

#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "common/calendar.h"
#include "common/config.h"
#include "common/failure_message.h"
#include "daily/bulletin.h"
#include "daily/date_line.h"
#include "platform/failure.h"
#include "platform/paths.h"
#include "report/call_chart.h"
#include "report/json_report.h"
#include "report/last_callers.h"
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

// Where the report goes as it is made: standard output, or the -o file put in place of the old
// one once it is whole. A failure of the file is thrown; standard output that takes nothing more
// (a full disk, a closed pipe) is told by Failed, and the report stops.
class ReportOutput {
 public:
  ReportOutput(platform::Files& files, const std::string& path, std::ostream& out,
               ReportState& state)
      : state_(state), out_(out), path_(path) {
    if (path_.empty()) return;
    const ReportState reading = std::exchange(state_, {FileStage::Write, path_});
    file_.emplace(files, path_);
    state_ = reading;
  }

  void Write(std::string_view text) {
    if (!file_) {
      out_.write(text.data(), static_cast<std::streamsize>(text.size()));
      return;
    }
    // Days are read between the pieces: each piece's failure names the file it was for.
    const ReportState reading = std::exchange(state_, {FileStage::Write, path_});
    file_->Write(text);
    state_ = reading;
  }

  bool Failed() const { return !file_ && !out_; }

  void Finish() {
    state_ = {FileStage::Write, path_};
    if (file_) return file_->Finish();
    out_.flush();
  }

 private:
  ReportState& state_;
  std::ostream& out_;
  std::string path_;
  std::optional<platform::WholeFileWriter> file_;
};

// The days a report of `options` asks the files for, as day numbers: the first and the last.
struct DaysAsked {
  int first = 0;
  int last = 0;
};

DaysAsked DaysAskedBy(const ReportOptions& options, int today) {
  switch (options.kind) {
    case ReportKind::Yesterday: return {today - 1, today - 1};
    case ReportKind::Day: return {DayNumber(options.date), DayNumber(options.date)};
    case ReportKind::Top:
    case ReportKind::Chart: return {today - (options.days.value_or(kDefaultPeriodDays) - 1), today};
    case ReportKind::Json:
    case ReportKind::Last: break;
  }
  if (options.days) return {today - (*options.days - 1), today};
  // Every day the files hold: a clock set back may have kept days after today.
  return {std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2};
}

// The days a report of `options.days` days (30 unless given) up to `today` covers: none before
// the first day the files hold.
Period PeriodOf(const ReportOptions& options, const StoredDays& stored, int today) {
  return CoveredPeriod(options.days.value_or(kDefaultPeriodDays), today, stored.firstHeld);
}

// Hands each stored day of `period` to `visit`, oldest first: its day number and its caller
// records, 65 bytes each, read as it is visited and valid while `visit` runs.
template <typename Visit>
void VisitDays(StoredDays& stored, const Period& period, ReportState& state, Visit visit) {
  for (const StoredDay& day : stored.days) {
    if (day.dayNumber >= period.first && day.dayNumber <= period.last) {
      visit(day.dayNumber, DayRecords(stored, day, state.path));
    }
  }
}

std::string DayBulletin(const Config& config, const ReportOptions& options, StoredDays& stored,
                        int dayNumber, ReportState& state) {
  std::optional<std::vector<CallerRecord>> callers;
  if (const StoredDay* day = FindDay(stored, dayNumber)) {
    callers = DayCallers(stored, *day, state.path);
  }
  return BuildBulletin(config, options.timeMode, BuildDateLine(DateOfDay(dayNumber)), callers,
                       CentredText(kNoCallersThatDay));
}

std::string TopBulletin(const Config& config, const ReportOptions& options, StoredDays& stored,
                        int today, ReportState& state) {
  const Period period = PeriodOf(options, stored, today);
  CallerTally tally;
  VisitDays(stored, period, state, [&](int, std::string_view records) { tally.AddDay(records); });
  return BuildTopBulletin(
      config, options.measure, TopHeading(options.measure, options.count, period),
      tally.Top(options.measure, static_cast<std::size_t>(options.count)), period.days());
}

std::string ChartBulletin(const Config& config, const ReportOptions& options, StoredDays& stored,
                          int today, ReportState& state) {
  const Period period = PeriodOf(options, stored, today);
  CallerTally tally;
  CallChart chart(period);
  VisitDays(stored, period, state, [&](int dayNumber, std::string_view records) {
    tally.AddDay(records);
    AddDay(chart, dayNumber, records);
  });
  return BuildChartBulletin(config, chart, tally.Totals());
}

// The document, newest day first, written as its days are read.
void WriteJsonReport(StoredDays& stored, const platform::LocalTime& today, ReportOutput& output,
                     ReportState& state) {
  JsonReportWriter json([&](std::string_view piece) { output.Write(piece); });
  json.Begin(today);
  for (auto day = stored.days.rbegin(); day != stored.days.rend() && !output.Failed(); ++day) {
    json.Day(day->date, DayRecords(stored, *day, state.path));
  }
  json.End();
}

// The newest calls of the stored days, which ReadNewestDays found.
std::vector<LastCall> NewestCalls(const ReportOptions& options, StoredDays& stored,
                                  ReportState& state) {
  LastCallers last(static_cast<std::size_t>(options.count));
  for (auto day = stored.days.rbegin(); day != stored.days.rend() && !last.Full(); ++day) {
    last.AddDay(day->date, DayRecords(stored, *day, state.path));
  }
  return last.Calls();
}

// "it holds 01-02-2026 to 12-22-2026", or that it holds none.
std::string HeldDays(const StoredDays& stored) {
  if (!stored.firstHeld) return "it holds no day";
  return "it holds " + platform::FormatDate(DateOfDay(*stored.firstHeld)) + " to " +
         platform::FormatDate(DateOfDay(*stored.lastHeld));
}

// The report's one straight pass once its command line is read: the home folder's files, the
// text, and the text written out as it is made. Returns the exit status.
int ReportSteps(const ReportOptions& options, platform::Files& files,
                const platform::LocalTime& today, ReportStreams streams, ReportState& state) {
  if (options.kind == ReportKind::Day && DayNumber(options.date) > DayNumber(today)) {
    streams.err << kProgram << "unknown date " << IsoDate(options.date) << ": it is after today, "
                << IsoDate(today) << "\n";
    return kReportBadInput;
  }
  Config config;
  if (options.kind != ReportKind::Json && !options.json) {
    state.path = platform::HomeFile(options.homeDir, "TALLYDAY.CFG");
    config =
        ParseConfig(platform::ReadWhole(*files.Open(state.path, platform::OpenMode::ReadShared)));
  }
  const DaysAsked asked = DaysAskedBy(options, DayNumber(today));
  StoredDays stored =
      options.kind == ReportKind::Last
          ? ReadNewestDays(files, options.homeDir, static_cast<std::size_t>(options.count),
                           state.path)
          : ReadStoredDays(files, options.homeDir, asked.first, asked.last, state.path);
  for (const std::string& damage : stored.damage) streams.err << kProgram << damage << "\n";
  // A day before the first the files hold is not one nobody called: the files cannot tell.
  if (options.kind == ReportKind::Day && stored.days.empty() &&
      (!stored.firstHeld || asked.first < *stored.firstHeld)) {
    streams.err << kProgram << "that day is not in the history (" << HeldDays(stored) << ")\n";
    return kReportBadInput;
  }

  ReportOutput output(files, options.outputPath, streams.out, state);
  switch (options.kind) {
    case ReportKind::Yesterday:
    case ReportKind::Day:
      output.Write(DayBulletin(config, options, stored, asked.first, state));
      break;
    case ReportKind::Top:
      output.Write(TopBulletin(config, options, stored, DayNumber(today), state));
      break;
    case ReportKind::Chart:
      output.Write(ChartBulletin(config, options, stored, DayNumber(today), state));
      break;
    case ReportKind::Json: WriteJsonReport(stored, today, output, state); break;
    case ReportKind::Last: {
      const std::vector<LastCall> calls = NewestCalls(options, stored, state);
      output.Write(options.json ? BuildLastCallsJson(calls)
                                : BuildLastBulletin(config, options.timeMode, calls));
      break;
    }
  }
  output.Finish();
  // A full disk or a closed pipe behind standard output: the report did not get out.
  if (output.Failed()) {
    streams.err << kProgram << "cannot write standard output\n";
    return kReportFailed;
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
  // A call with no argument asks what the program takes; a bad one is told in its one line.
  if (command.action == ReportAction::Usage) {
    streams.err << kReportUsage;
    return kReportBadInput;
  }
  if (command.action == ReportAction::UsageError) {
    streams.err << kProgram << command.error << "\n" << kSeeReportHelp;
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
