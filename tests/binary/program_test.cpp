// A few runs of the built program itself: the plain screen through a pipe, the exit status and
// the ERROR.LOG record, as a board's batch file or a service's journal sees them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "common/upper_case.h"
#include "platform/paths.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace tally {
namespace {

struct Result {
  int status;
  std::string out;
  std::string err;
};

Result RunProgram(const test::TempDir& dir, const std::string& arguments) {
  const std::string command = std::string("\"") + TALLYDAY_BINARY + "\" " + arguments + " > \"" +
                              dir.File("out.txt") + "\" 2> \"" + dir.File("err.txt") + "\"";
  const int status = test::RunShellCommand(command);
  return {status, dir.Read("out.txt"), dir.Read("err.txt")};
}

const std::string kRule = "─────────────────────────────────────────────────────";

TEST(ProgramTest, UsageThroughAPipeIsPlainText) {
  test::TempDir dir;
  const Result result = RunProgram(dir, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "TallyDay v2.00\n"
            "InValid Command Line Parameters\n" +
                kRule +
                "\n"
                "Usage:\n"
                "TallyDay [Path to TallyDay Files] [Path & CallerLog File]\n"
                "\n"
                "Example for Single-Node:\n"
                "TallyDay C:\\PCB\\TALLYDAY C:\\PCB\\MAIN\\CALLER\n"
                "TallyDay C:\\WC30\\TALLYDAY C:\\WC30\\ACTIVITY.001\n"
                "\n"
                "Example for Multi-Node:\n"
                "TallyDay C:\\PCB\\TALLYDAY C:\\PCB\\MAIN\\CALLER%PCBNODE%\n"
                "TallyDay C:\\WC30\\TALLYDAY C:\\WC30\\ACTIVITY.%WCNODEID%\n" +
                kRule + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(dir.Exists("ERROR.LOG"));
}

TEST(ProgramTest, MissingConfigurationEndsWithItsRecordAndStatusZero) {
  test::TempDir dir;
  const std::string home = dir.path().string();
  const Result result = RunProgram(dir, home + " " + home + "/CALLER");
  EXPECT_EQ(result.status, 0);
  // The run names the file as this system writes paths, upper-cased where the command line is.
  const std::string message =
      "File " +
      platform::HomeFile(platform::CommandLineIsUpperCased() ? UpperCase(home) : home,
                         "TALLYDAY.CFG") +
      " not found";
  EXPECT_EQ(result.out, "TallyDay v2.00\n■ Error:  " + message + "\n");
  const std::string log = dir.Read("ERROR.LOG");
  const std::regex record(
      std::string(40, '\xC4') +
      "\r\n[01][0-9]-[0-3][0-9]-20[0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]"
      "  Error in TallyDay:  53\r\n" +
      std::regex_replace(message, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "\r\n");
  EXPECT_TRUE(std::regex_match(log, record)) << log;
}

// A service manager sees a failed run by its exit status when TALLYDAY_EXIT_STATUS is 1. Unset,
// or set to anything else, every run exits 0, as the board's batch files rely on.
TEST(ProgramTest, TheEnvironmentAsksForTheErrorCodeOfAFailedRun) {
  const struct {
    const char* value;  // null: not set
    int missingConfiguration;
    int usage;
  } rows[] = {
      {nullptr, 0, 0},
      {"1", 53, 0},
      {"0", 0, 0},
      {"yes", 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value == nullptr ? "not set" : row.value);
    const test::ScopedEnvironment environment("TALLYDAY_EXIT_STATUS", row.value);
    test::TempDir dir;
    const std::string home = dir.path().string();
    const Result failed = RunProgram(dir, home + " " + home + "/CALLER");
    EXPECT_EQ(failed.status, row.missingConfiguration);
    EXPECT_NE(failed.out.find("Error:  File "), std::string::npos) << failed.out;
    EXPECT_TRUE(dir.Exists("ERROR.LOG"));
    EXPECT_EQ(RunProgram(dir, "").status, row.usage);
  }
}

TEST(ProgramTest, EachProgramShowsItsVersionAlone) {
  const struct {
    const char* binary;
    std::string name;
  } programs[] = {
      {TALLYDAY_BINARY, "tallyday"},
      {TALLYDAY_VIEW_BINARY, "tallyday-view"},
      {TALLYDAY_REPORT_BINARY, "tallyday-report"},
  };
  test::TempDir dir;
  for (const auto& program : programs) {
    for (const std::string argument : {"--version", "--VERSION"}) {
      SCOPED_TRACE(program.name + " " + argument);
      const int status =
          test::RunShellCommand(std::string("\"") + program.binary + "\" " + argument + " > \"" +
                                dir.File("out.txt") + "\" 2> \"" + dir.File("err.txt") + "\"");
      EXPECT_EQ(status, 0);
      EXPECT_EQ(dir.Read("out.txt"), program.name + " " + TALLYDAY_VERSION + "\n");
      EXPECT_EQ(dir.Read("err.txt"), "");
    }
  }
}

}  // namespace
}  // namespace tally
