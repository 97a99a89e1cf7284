// The shipped systemd units that run the program on a Linux host after each call of a board in an
// emulator, and the timer that writes the daily reports: systemd accepts them as written, their
// own command lines, run twice for one call (its signal file written twice), count that call once
// and leave no temporary file, and the reports' command lines write the reports.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "binary/systemd_units.h"
#include "common/calendar.h"
#include "daily/caller_record.h"
#include "daily/date_line.h"
#include "platform/clock.h"
#include "support/daily_fixture.h"
#include "support/log_builders.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace tally {
namespace {

namespace fs = std::filesystem;

TEST(HostTriggerTest, SystemdAcceptsTheUnits) {
  if (test::RunShellCommand("command -v systemd-analyze > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "systemd-analyze is missing (Debian package systemd)";
  }
  test::TempDir dir;
  // The unit names tallyday without a folder, which systemd looks up in /usr/bin and the like;
  // the copy names the built program, so that the check does not depend on an installed one.
  std::string service = test::ReadFile(test::kShippedUnits / "tallyday@.service");
  const std::string bareStart = "\nExecStart=tallyday ";
  ASSERT_NE(service.find(bareStart), std::string::npos);
  service.replace(service.find(bareStart), bareStart.size(),
                  "\nExecStart=" + std::string(TALLYDAY_BINARY) + " ");
  dir.Write("tallyday@.service", service);
  dir.Write("tallyday@.path", test::ReadFile(test::kShippedUnits / "tallyday@.path"));
  // Documentation= names the manual page, which must be found as man finds it once installed.
  fs::create_directories(dir.path() / "man" / "man1");
  test::WriteFile(dir.path() / "man" / "man1" / "tallyday.1",
                  test::ReadFile(fs::path(TALLYDAY_SOURCE_DIR) / "man" / "tallyday.1"));
  // Unknown keys are only warnings: --recursive-errors=no makes them fail the check as well.
  const auto verify = [&](const std::string& units) {
    return "cd " + test::ShellQuoted(dir.path().string()) +
           " && MANPATH=" + test::ShellQuoted(dir.File("man")) +
           " systemd-analyze verify --recursive-errors=no " + units;
  };

  dir.Write("control.service", "[Service]\nType=oneshot\nExecStart=/bin/true\n");
  if (test::RunLogged(verify("control.service"), dir.File("control.txt")) != 0) {
    GTEST_SKIP() << "systemd-analyze verify cannot check units here: " << dir.Read("control.txt");
  }
  dir.Write("misspelt.service", "[Service]\nType=oneshot\nExecStart=/bin/true\nUsr=bbs\n");
  EXPECT_NE(test::RunLogged(verify("misspelt.service"), dir.File("misspelt.txt")), 0)
      << "a misspelt key passed: " << dir.Read("misspelt.txt");

  EXPECT_EQ(test::RunLogged(verify("tallyday@.path tallyday@.service"), dir.File("units.txt")), 0)
      << dir.Read("units.txt");
  EXPECT_EQ(dir.Read("units.txt").find("tallyday@"), std::string::npos) << dir.Read("units.txt");

  // The daily reports' timer and service, the same way.
  std::string reports = test::ReadFile(test::kShippedUnits / "tallyday-report.service");
  const std::string bareReport = "\nExecStart=tallyday-report ";
  ASSERT_NE(reports.find(bareReport), std::string::npos);
  for (auto at = reports.find(bareReport); at != std::string::npos;
       at = reports.find(bareReport, at + 1)) {
    reports.replace(at, bareReport.size(),
                    "\nExecStart=" + std::string(TALLYDAY_REPORT_BINARY) + " ");
  }
  dir.Write("tallyday-report.service", reports);
  dir.Write("tallyday-report.timer", test::ReadFile(test::kShippedUnits / "tallyday-report.timer"));
  test::WriteFile(dir.path() / "man" / "man1" / "tallyday-report.1",
                  test::ReadFile(fs::path(TALLYDAY_SOURCE_DIR) / "man" / "tallyday-report.1"));
  EXPECT_EQ(test::RunLogged(verify("tallyday-report.timer tallyday-report.service"),
                            dir.File("reports.txt")),
            0)
      << dir.Read("reports.txt");
  EXPECT_EQ(dir.Read("reports.txt").find("tallyday"), std::string::npos) << dir.Read("reports.txt");
}

// Installed under a prefix that systemd does not search for a program named alone, the services
// start the installed programs by their full path, and systemd accepts the installed units as
// they stand.
TEST(HostTriggerTest, TheInstalledUnitsStartTheInstalledPrograms) {
  if (test::RunShellCommand("command -v systemd-analyze > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "systemd-analyze is missing (Debian package systemd)";
  }
  test::TempDir dir;
  const fs::path prefix = dir.path() / "opt" / "tallyday";
  ASSERT_EQ(test::RunLogged(test::ShellQuoted(TALLYDAY_CMAKE) + " --install " +
                                test::ShellQuoted(TALLYDAY_BUILD_DIR) + " --prefix " +
                                test::ShellQuoted(prefix.string()),
                            dir.path() / "install.txt"),
            0)
      << dir.Read("install.txt");
  const fs::path units = prefix / "share" / "doc" / "tallyday" / "examples" / "host" / "systemd";
  const struct {
    std::string unit;
    std::string program;
    std::size_t starts;
  } services[] = {{"tallyday@.service", "tallyday", 1},
                  {"tallyday-report.service", "tallyday-report", 6}};
  for (const auto& service : services) {
    SCOPED_TRACE(service.unit);
    const std::vector<std::string> starts =
        test::UnitValues(test::ReadFile(units / service.unit), "Service", "ExecStart");
    ASSERT_EQ(starts.size(), service.starts);
    for (const std::string& start : starts) {
      EXPECT_EQ(test::Words(start).front(), (prefix / "bin" / service.program).string());
    }
  }

  const std::string verify = "cd " + test::ShellQuoted(units.string()) + " && MANPATH=" +
                             test::ShellQuoted((prefix / "share" / "man").string()) +
                             " systemd-analyze verify --recursive-errors=no ";
  dir.Write("control.service", "[Service]\nType=oneshot\nExecStart=/bin/true\n");
  if (test::RunLogged(verify + test::ShellQuoted(dir.File("control.service")),
                      dir.File("control.txt")) != 0) {
    GTEST_SKIP() << "systemd-analyze verify cannot check units here: " << dir.Read("control.txt");
  }
  EXPECT_EQ(test::RunLogged(verify + "tallyday@.path tallyday@.service tallyday-report.timer "
                                     "tallyday-report.service",
                            dir.File("units.txt")),
            0)
      << dir.Read("units.txt");
  EXPECT_EQ(dir.Read("units.txt"), "");
}

// The shipped daily reports: the service's command lines, run on a board after midnight before
// the day's first call, write yesterday's callers, the top callers, uploaders and downloaders,
// the chart of the calls and the JSON where the shipped paths put them.
TEST(HostTriggerTest, TheTimersServiceWritesTheDailyReports) {
  test::TempDir dir;
  const std::string root = dir.path().string();
  const std::string service = test::ReadFile(test::kShippedUnits / "tallyday-report.service");
  const std::vector<std::string> starts = test::UnitValues(service, "Service", "ExecStart");
  ASSERT_EQ(starts.size(), 6u);
  EXPECT_EQ(test::UnitValues(service, "Service", "Type"), std::vector<std::string>{"oneshot"});
  EXPECT_EQ(test::UnitValues(service, "Service", "EnvironmentFile"),
            std::vector<std::string>{"/etc/default/tallyday"});

  // The board, with its root in the TempDir: yesterday's callers still in TALLYDAY.DAT, and the
  // day before kept in TALLYDAY.HST.
  std::map<std::string, std::string> variables;
  for (const auto& [name, value] :
       test::EnvironmentFile(test::ReadFile(test::kShippedUnits / "tallyday.default"))) {
    ASSERT_EQ(value.rfind(test::kShippedBoardRoot + "/", 0), 0u) << name;
    variables[name] = root + value.substr(test::kShippedBoardRoot.size());
    fs::create_directories(fs::path(variables[name]).parent_path());
  }
  const fs::path home = variables.at("TALLYDAY_HOME");
  fs::create_directories(home);
  std::string config =
      "Who Called Today\r\nPCBOARD\r\n" + (home / "WHOTODAY").string() + "\r\n\r\n";
  for (int line = 5; line <= 15; ++line) config += "@X0E\r\n";
  test::WriteFile(home / "TALLYDAY.CFG", config);
  const platform::LocalTime now = platform::SystemClock().Now();
  const auto date = [](const platform::LocalTime& day) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", day.month, day.day, day.year);
    return std::string(text);
  };
  const std::time_t before = std::time(nullptr) - 24 * 60 * 60;
  std::tm yesterday{};
  localtime_r(&before, &yesterday);
  const platform::LocalTime last = {yesterday.tm_year + 1900, yesterday.tm_mon + 1,
                                    yesterday.tm_mday};
  test::WriteFile(
      home / "TALLYDAY.DAT",
      test::HeaderBytes(date(last)) +
          EncodeCallerRecord({.name = "JOHN DOE", .calls = 2, .minutes = 45, .uploads = 1}) +
          EncodeCallerRecord({.name = "ANN LEE", .calls = 1, .minutes = 5, .downloads = 3}));
  test::WriteFile(
      home / "TALLYDAY.HST",
      test::HistoryHeaderBytes("01-01-2003", 1) +
          EncodeCallerRecord(
              {.name = "KATE MORRIS", .calls = 1, .minutes = 30, .uploads = 9, .downloads = 9}));

  for (const std::string& line : starts) {
    std::vector<std::string> words = test::Words(test::Expand(line, "", variables));
    ASSERT_FALSE(words.empty());
    ASSERT_EQ(words[0], "tallyday-report") << "the program is started by its name";
    words[0] = TALLYDAY_REPORT_BINARY;
    std::string command = "cd / &&";
    for (const std::string& word : words) command += " " + test::ShellQuoted(word);
    EXPECT_EQ(test::RunLogged(command, dir.path() / "run.txt"), 0) << command << "\n"
                                                                   << dir.Read("run.txt");
  }
  if (platform::SystemClock().Now().day != now.day) GTEST_SKIP() << "the day changed meanwhile";
  const std::string yesterdays = test::ReadFile(variables.at("TALLYDAY_YESTERDAY"));
  EXPECT_NE(yesterdays.find("JOHN DOE"), std::string::npos) << yesterdays;
  EXPECT_TRUE(yesterdays.ends_with("@MORE@\r\n"));
  const std::string top = test::ReadFile(variables.at("TALLYDAY_TOP"));
  EXPECT_NE(top.find("JOHN DOE"), std::string::npos) << top;
  EXPECT_EQ(top.find("KATE MORRIS"), std::string::npos) << "2003 is not of the last 30 days";
  const std::string uploads = test::ReadFile(variables.at("TALLYDAY_TOP_UPLOADS"));
  EXPECT_NE(uploads.find("Top 10 Uploaders from "), std::string::npos) << uploads;
  EXPECT_NE(uploads.find("JOHN DOE"), std::string::npos) << uploads;
  EXPECT_EQ(uploads.find("ANN LEE"), std::string::npos) << "she uploaded nothing";
  EXPECT_EQ(uploads.find("KATE MORRIS"), std::string::npos) << uploads;
  const std::string downloads = test::ReadFile(variables.at("TALLYDAY_TOP_DOWNLOADS"));
  EXPECT_NE(downloads.find("Top 10 Downloaders from "), std::string::npos) << downloads;
  EXPECT_NE(downloads.find("ANN LEE"), std::string::npos) << downloads;
  EXPECT_EQ(downloads.find("JOHN DOE"), std::string::npos) << "he downloaded nothing";
  // The history begins in 2003: the chart covers the 30 days, yesterday's 3 calls the busiest.
  const std::string chart = test::ReadFile(variables.at("TALLYDAY_CHART"));
  const std::string yesterdayLine =
      "\xB3@X0E" + std::string(WeekdayName(Weekday(last))).substr(0, 3) + " " + date(last) +
      "@X0E\xB3@X0E" + std::string(54, '\xDB') + "@X0E\xB3@X0E      3@X0E\xB3\r\n";
  EXPECT_NE(chart.find(yesterdayLine), std::string::npos) << chart;
  EXPECT_NE(chart.find("Days: @X0E30"), std::string::npos) << chart;
  EXPECT_TRUE(chart.ends_with("@MORE@\r\n"));
  const std::string json = test::ReadFile(variables.at("TALLYDAY_JSON"));
  EXPECT_NE(json.find("\"name\": \"JOHN DOE\""), std::string::npos) << json;
  EXPECT_EQ(json.find("KATE MORRIS"), std::string::npos) << json;
  EXPECT_FALSE(fs::exists(home / "ERROR.LOG"));
}

// The files of `folder` whose names end in .TMP, in any case.
std::vector<std::string> TemporaryFiles(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.size() >= 4 && name.substr(name.size() - 4) == ".TMP") found.push_back(name);
  }
  return found;
}

// A PCBoard board as the shipped paths lay it out for `node`: the home folder, the node's caller
// log with a call of today (`today`), the user file and the bulletin beside the log, and the
// signal folder; TALLYDAY.USR only when `excluding` is given. Returns the bulletin's path.
fs::path WriteShippedBoard(const test::NodeService& node, const platform::LocalTime& today,
                           const char* excluding) {
  const fs::path home = node.variables.at("TALLYDAY_HOME");
  const fs::path log = node.variables.at("TALLYDAY_LOG");
  const fs::path bulletin = log.parent_path() / "WHOTODAY";
  fs::create_directories(home);
  fs::create_directories(log.parent_path());
  fs::create_directories(node.signal.parent_path());
  char date[16];
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", today.month, today.day, today.year % 100);
  test::WriteFile(log, test::CallerLog({
                           test::CallerLine("JOHN DOE (2400) (Q) DALLAS, TX", "", date, "14:02"),
                           "(U) NEWFILE.ZIP",
                           test::DateLine(date, "14:47", "Logoff"),
                           "MINUTES USED: 45",
                           test::SeparatorLine(),
                       }));
  test::WriteFile(log.parent_path() / "USERS", test::UserRecord("JOHN DOE", "DALLAS, TX"));
  std::string config = "Who Called Today\r\nPCBOARD\r\n" + bulletin.string() + "\r\n" +
                       (log.parent_path() / "USERS").string() + "\r\n";
  for (int line = 5; line <= 15; ++line) config += "@X0E\r\n";
  test::WriteFile(home / "TALLYDAY.CFG", config);
  if (excluding != nullptr) test::WriteFile(home / "TALLYDAY.USR", excluding);
  return bulletin;
}

TEST(HostTriggerTest, ASignalWrittenTwiceCountsTheCallOnce) {
  test::TempDir dir;
  const std::string root = dir.path().string();
  // The units for node 1 with the shipped environment files, installed where the guide puts
  // them; the board root of every path moves into the TempDir.
  test::NodeService node;
  ASSERT_NO_FATAL_FAILURE(test::ReadNodeService(root, "1", test::ShippedEnvironmentFiles(), &node));
  const std::map<std::string, std::string>& variables = node.variables;
  const fs::path& signal = node.signal;
  const fs::path home = variables.at("TALLYDAY_HOME");
  const platform::LocalTime today = platform::SystemClock().Now();
  const fs::path bulletin = WriteShippedBoard(node, today, "");

  std::vector<std::string> databases, bulletins;
  for (int signalled = 1; signalled <= 2; ++signalled) {
    SCOPED_TRACE("signal number " + std::to_string(signalled));
    test::WriteFile(signal, "1 \r\n");
    for (const std::string& command : node.commands) {
      ASSERT_EQ(test::RunLogged(command, dir.path() / "run.txt"), 0) << command << "\n"
                                                                     << dir.Read("run.txt");
    }
    EXPECT_FALSE(fs::exists(signal));
    EXPECT_FALSE(fs::exists(home / "ERROR.LOG")) << test::ReadFile(home / "ERROR.LOG");
    EXPECT_EQ(TemporaryFiles(bulletin.parent_path()), std::vector<std::string>{});
    EXPECT_EQ(TemporaryFiles(home), std::vector<std::string>{});
    databases.push_back(test::ReadFile(home / "TALLYDAY.DAT"));
    bulletins.push_back(test::ReadFile(bulletin));
  }
  if (platform::SystemClock().Now().day != today.day) GTEST_SKIP() << "the day changed meanwhile";

  // The date header and one caller, counted once; the second run changed nothing.
  ASSERT_EQ(databases[0].size(), 2 * kRecordSize);
  const CallerRecord caller =
      DecodeCallerRecord(std::string_view(databases[0]).substr(kRecordSize));
  EXPECT_EQ(caller.name, FitText("JOHN DOE", kNameWidth));
  EXPECT_EQ(caller.calls, 1);
  EXPECT_EQ(caller.minutes, 45);
  EXPECT_EQ(databases[1], databases[0]);
  EXPECT_NE(bulletins[0].find("JOHN DOE"), std::string::npos);
  EXPECT_EQ(bulletins[1], bulletins[0]);
}

// The shipped service makes a failed run exit with its code, so that systemd does not run
// ExecStartPost= and the signal file stays; the path unit starts the service again while the file
// is there, and the run after the fault is mended counts the call and removes the file.
TEST(HostTriggerTest, AFailedRunLeavesItsSignalForTheNextStart) {
  test::TempDir dir;
  test::NodeService node;
  ASSERT_NO_FATAL_FAILURE(
      test::ReadNodeService(dir.path(), "1", test::ShippedEnvironmentFiles(), &node));
  EXPECT_EQ(node.settings, (std::map<std::string, std::string>{{"TALLYDAY_EXIT_STATUS", "1"}}));
  const fs::path home = node.variables.at("TALLYDAY_HOME");
  const platform::LocalTime today = platform::SystemClock().Now();
  // TALLYDAY.USR is missing: the run fails with 53 once it has the caller's name.
  const fs::path bulletin = WriteShippedBoard(node, today, nullptr);
  test::WriteFile(node.signal, "1 \r\n");

  const auto start = [&] {
    std::vector<int> statuses;
    for (const std::string& command : node.commands) {
      statuses.push_back(test::RunLogged(command, dir.path() / "run.txt"));
      if (statuses.back() != 0) break;  // a oneshot service fails at its first failing command
    }
    return statuses;
  };
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE("failed start " + std::to_string(attempt));
    EXPECT_EQ(start(), std::vector<int>{53}) << dir.Read("run.txt");
    EXPECT_NE(dir.Read("run.txt").find("TALLYDAY.USR not found"), std::string::npos)
        << "the journal shows the run's screen: " << dir.Read("run.txt");
    EXPECT_TRUE(fs::exists(node.signal)) << "the signal stays for the next start";
    EXPECT_FALSE(fs::exists(home / "TALLYDAY.DAT"));
    EXPECT_FALSE(fs::exists(bulletin));
  }
  // One record in ERROR.LOG for each failed run.
  const std::string log = test::ReadFile(home / "ERROR.LOG");
  std::size_t records = 0;
  for (auto at = log.find("Error in TallyDay:  53"); at != std::string::npos;
       at = log.find("Error in TallyDay:  53", at + 1)) {
    ++records;
  }
  EXPECT_EQ(records, 2u) << log;

  test::WriteFile(home / "TALLYDAY.USR", "");
  EXPECT_EQ(start(), (std::vector<int>{0, 0})) << dir.Read("run.txt");
  EXPECT_FALSE(fs::exists(node.signal));
  if (platform::SystemClock().Now().day != today.day) GTEST_SKIP() << "the day changed meanwhile";
  EXPECT_NE(test::ReadFile(bulletin).find("JOHN DOE"), std::string::npos);
}

}  // namespace
}  // namespace tally
