// The three programs' command lines from any bytes: the first byte picks the program, the rest is
// tallyday's command-line tail, or the arguments of tallyday-view or tallyday-report split at NUL
// bytes.
// - tallyday: a tail without a blank shows the usage screen and touches no file; one with a blank
//   splits into the home directory and the log path (and /TIME), which give the tail back, and a
//   run with no files at all ends with status 0 at row 24, having created nothing but ERROR.LOG in
//   that home directory.
// - tallyday-view and tallyday-report: a refused command line exits with 2 and one message, then
//   the usage text, and touches no file; --help shows the usage and touches no file; an accepted
//   one gives options that the same program reads back the same from a command line written from
//   them.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/calendar.h"
#include "common/upper_case.h"
#include "fuzz_support.h"
#include "platform/paths.h"
#include "report/report.h"
#include "report/report_command_line.h"
#include "report/top_callers.h"
#include "run/command_line.h"
#include "run/run.h"
#include "view/view.h"
#include "view/view_command_line.h"

namespace {

// Files that no step may touch: any use is a broken promise.
class UntouchedFiles final : public tally::platform::Files {
 public:
  std::unique_ptr<tally::platform::File> Open(const std::string&,
                                              tally::platform::OpenMode) override {
    tally::fuzz::Broken("a file was opened", __FILE__, __LINE__);
  }
  std::unique_ptr<tally::platform::Replacement> OpenReplacement(const std::string&) override {
    tally::fuzz::Broken("a file was replaced", __FILE__, __LINE__);
  }
  void FlushFolder(const std::string&) override {
    tally::fuzz::Broken("a folder was flushed", __FILE__, __LINE__);
  }
  tally::platform::Entry Look(const std::string&) override {
    tally::fuzz::Broken("a file was looked at", __FILE__, __LINE__);
  }
  tally::platform::ReplacementLook LookAtReplacement(const std::string&) override {
    tally::fuzz::Broken("a replacement was looked at", __FILE__, __LINE__);
  }
};

std::vector<std::string> Arguments(std::string_view bytes) {
  std::vector<std::string> args;
  if (bytes.empty()) return args;
  for (std::size_t end; (end = bytes.find('\0')) != std::string_view::npos;) {
    args.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  args.emplace_back(bytes);
  return args;
}

// A refusal: the exit status, one line naming the program and what is wrong, and after it the
// usage text (the viewer's) or the line that says where it is (the report's).
void CheckRefusal(int status, const std::string& out, const std::string& err,
                  std::string_view program, const std::string& error, std::string_view after) {
  FUZZ_CHECK(status == 2);
  FUZZ_CHECK(out.empty());
  FUZZ_CHECK(!error.empty());
  FUZZ_CHECK(err == std::string(program) + error + "\n" + std::string(after));
}

void CheckRun(std::string_view tail) {
  const std::string normal = tally::NormalizeTail(tail, tally::platform::CommandLineIsUpperCased());
  FUZZ_CHECK(normal.find_first_of(std::string_view("\r\0", 2)) == std::string::npos);
  FUZZ_CHECK(normal.empty() || normal[0] != ' ');
  const std::optional<tally::CommandLine> line = tally::SplitCommandLine(normal);
  if (!line) {
    FUZZ_CHECK(normal.find(' ') == std::string::npos);
    UntouchedFiles files;
    tally::test::FixedClock clock{tally::test::Dec22()};
    tally::test::ScreenModel screen;
    tally::Platform platform{clock, screen, files};
    FUZZ_CHECK(tally::Run(tail, platform) == 0);
    FUZZ_CHECK(screen.Text(9, 3).starts_with("InValid Command Line Parameters"));
    FUZZ_CHECK(screen.finished() && screen.cursorRow() == 24 && screen.cursorColumn() == 1);
    return;
  }
  FUZZ_CHECK(line->homeDir.find(' ') == std::string::npos);
  const std::string split = line->homeDir + " " + line->logPath;
  if (line->timeMode == tally::TimeMode::TimeOfCall) {
    // The switch and the one character before it.
    FUZZ_CHECK(normal.size() == split.size() + 6 && normal.starts_with(split));
    FUZZ_CHECK(tally::UpperCase(normal.substr(split.size() + 1)) == "/TIME");
  } else {
    FUZZ_CHECK(normal == split);
    FUZZ_CHECK(line->timeSwitchAlone == (tally::UpperCase(line->logPath) == "/TIME"));
  }
  tally::fuzz::MemoryRun run;
  FUZZ_CHECK(tally::Run(tail, run.platform) == 0);
  FUZZ_CHECK(run.screen.finished() && run.screen.cursorRow() == 24);
  for (const auto& [path, bytes] : run.files.Contents()) {
    FUZZ_CHECK(path == tally::platform::HomeFile(line->homeDir, "ERROR.LOG"));
  }
}

// The command line that says what `options` say, in a canonical order.
std::vector<std::string> ViewArguments(const tally::ViewOptions& options) {
  std::vector<std::string> args;
  if (options.format == tally::ViewFormat::Html) args.push_back("--html");
  if (options.colors == tally::ColorChoice::Always) args.push_back("--ansi");
  if (options.codes) {
    args.push_back(*options.codes == tally::CodeSet::Pcboard ? "--pcboard" : "--wildcat");
  }
  if (!options.outputPath.empty()) args.insert(args.end(), {"-o", options.outputPath});
  args.insert(args.end(), {"--", options.inputPath});
  return args;
}

bool SameView(const tally::ViewOptions& a, const tally::ViewOptions& b) {
  return a.format == b.format && a.colors == b.colors && a.codes == b.codes &&
         a.inputPath == b.inputPath && a.outputPath == b.outputPath;
}

void CheckView(const std::vector<std::string>& args) {
  const tally::ViewCommand command = tally::ParseViewCommandLine(args);
  if (command.action == tally::ViewAction::Show) {
    const tally::ViewOptions& options = command.options;
    FUZZ_CHECK(!options.inputPath.empty());
    const tally::ViewCommand again = tally::ParseViewCommandLine(ViewArguments(options));
    FUZZ_CHECK(again.action == tally::ViewAction::Show && SameView(again.options, options));
    return;
  }
  UntouchedFiles files;
  std::ostringstream out, err;
  const int status = tally::RunView(args, files, {out, err, false});
  if (command.action == tally::ViewAction::Help) {
    FUZZ_CHECK(status == 0 && out.str() == tally::kViewUsage && err.str().empty());
    return;
  }
  CheckRefusal(status, out.str(), err.str(), "tallyday-view: ", command.error, tally::kViewUsage);
}

std::string_view MeasureName(tally::Measure measure) {
  switch (measure) {
    case tally::Measure::Calls: return "calls";
    case tally::Measure::Minutes: return "minutes";
    case tally::Measure::Messages: return "messages";
    case tally::Measure::Uploads: return "uploads";
    case tally::Measure::Downloads: return "downloads";
  }
  return "";
}

std::vector<std::string> ReportArguments(const tally::ReportOptions& options) {
  std::vector<std::string> args = {"--", options.homeDir};
  switch (options.kind) {
    case tally::ReportKind::Yesterday: args.push_back("yesterday"); break;
    case tally::ReportKind::Day:
      args.insert(args.end(), {"day", tally::platform::FormatDate(options.date)});
      break;
    case tally::ReportKind::Top:
      args.insert(args.end(), {"top", std::to_string(options.count)});
      break;
    case tally::ReportKind::Chart: args.push_back("chart"); break;
    case tally::ReportKind::Json: args.push_back("json"); break;
    case tally::ReportKind::Last:
      args.insert(args.end(), {"last", std::to_string(options.count)});
      break;
  }
  // After "--" nothing is an option: the options go in front.
  std::vector<std::string> front;
  if (options.kind == tally::ReportKind::Top) {
    front.insert(front.end(), {"--by", std::string(MeasureName(options.measure))});
  }
  if (options.days) front.insert(front.end(), {"--days", std::to_string(*options.days)});
  if (options.timeMode == tally::TimeMode::TimeOfCall) front.push_back("--time");
  if (options.json) front.push_back("--json");
  if (!options.outputPath.empty()) front.insert(front.end(), {"-o", options.outputPath});
  front.insert(front.end(), args.begin(), args.end());
  return front;
}

bool SameReport(const tally::ReportOptions& a, const tally::ReportOptions& b) {
  return a.homeDir == b.homeDir && a.kind == b.kind && a.count == b.count &&
         a.measure == b.measure && a.days == b.days && a.timeMode == b.timeMode &&
         a.json == b.json && a.outputPath == b.outputPath &&
         (a.kind != tally::ReportKind::Day ||
          tally::platform::FormatDate(a.date) == tally::platform::FormatDate(b.date));
}

void CheckReport(const std::vector<std::string>& args) {
  const tally::ReportCommand command = tally::ParseReportCommandLine(args);
  UntouchedFiles files;
  tally::test::FixedClock clock{tally::test::Dec22()};
  std::ostringstream out, err;
  if (command.action == tally::ReportAction::Write) {
    const tally::ReportOptions& options = command.options;
    FUZZ_CHECK(!options.homeDir.empty());
    if (options.kind == tally::ReportKind::Top) {
      FUZZ_CHECK(options.count >= 1 && options.count <= tally::kMostOfANumber);
    }
    if (options.kind == tally::ReportKind::Last) {
      FUZZ_CHECK(options.count >= 1 && options.count <= tally::kMostLastCalls);
    }
    FUZZ_CHECK(!options.json || options.kind == tally::ReportKind::Last);
    if (options.days) FUZZ_CHECK(*options.days >= 1 && *options.days <= tally::kMostOfANumber);
    const tally::ReportCommand again = tally::ParseReportCommandLine(ReportArguments(options));
    FUZZ_CHECK(again.action == tally::ReportAction::Write && SameReport(again.options, options));
    // A day after today is refused before any file is read.
    if (options.kind == tally::ReportKind::Day &&
        tally::DayNumber(options.date) > tally::DayNumber(clock.Now())) {
      const int status = tally::RunReport(args, files, clock, {out, err});
      FUZZ_CHECK(status == 2 && out.str().empty());
      FUZZ_CHECK(err.str().starts_with("tallyday-report: unknown date ") &&
                 err.str().find('\n') == err.str().size() - 1);
    }
    return;
  }
  const int status = tally::RunReport(args, files, clock, {out, err});
  if (command.action == tally::ReportAction::Help) {
    FUZZ_CHECK(status == 0 && out.str() == tally::kReportUsage && err.str().empty());
    return;
  }
  // No argument at all: the whole usage, on standard error. A bad command line: its one line and
  // where the usage is.
  if (command.action == tally::ReportAction::Usage) {
    FUZZ_CHECK(args.empty() && status == 2 && out.str().empty() &&
               err.str() == tally::kReportUsage);
    return;
  }
  CheckRefusal(status, out.str(), err.str(), "tallyday-report: ", command.error,
               tally::kSeeReportHelp);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: CheckRun(rest); break;
    case 1: CheckView(Arguments(rest)); break;
    case 2: CheckReport(Arguments(rest)); break;
  }
  return 0;
}
