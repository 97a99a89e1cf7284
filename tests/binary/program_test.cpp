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

}  // namespace
}  // namespace tally
