// A few runs of the built program itself: the plain screen through a pipe, the exit status and
// the ERROR.LOG record, as a board's batch file or a service's journal sees them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "common/upper_case.h"
#include "platform/paths.h"
#include "support/board_files.h"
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

// The check of a board's set-up, as a sysop runs it before the board does: plain lines through
// the pipe, whatever the case of --check, and the exit status that tells a good board from one a
// run would fail on. Nothing is written into the board's folder.
TEST(ProgramTest, TheCheckOfABoardExitsZeroOnlyWhenARunWouldSucceed) {
  test::TempDir out;
  test::TempDir board;
  test::WriteBoard(board, test::Board::Pcboard);
  const std::string home = board.path().string();
  const std::string shownHome = platform::CommandLineIsUpperCased() ? UpperCase(home) : home;
  const auto before = test::Snapshot(board.path());

  const Result good = RunProgram(out, "--check " + test::BoardTail(board, test::Board::Pcboard));
  EXPECT_EQ(good.status, 0) << good.out;
  EXPECT_TRUE(good.out.starts_with("TallyDay " TALLYDAY_VERSION " --check on ")) << good.out;
  EXPECT_NE(good.out.find("\nok      " + shownHome + ": the home folder\n"), std::string::npos);
  EXPECT_TRUE(good.out.ends_with("\nNo errors, 0 warnings: a run would succeed.\n")) << good.out;
  EXPECT_EQ(good.err, "");

  const std::string config = board.Read("TALLYDAY.CFG");
  board.Write("TALLYDAY.CFG", config.substr(0, config.rfind("@X04")));
  const auto fourteen = test::Snapshot(board.path());
  const Result bad = RunProgram(out, "--CHECK " + test::BoardTail(board, test::Board::Pcboard));
  EXPECT_EQ(bad.status, 1) << bad.out;
  const std::string path = platform::HomeFile(shownHome, "TALLYDAY.CFG");
  EXPECT_NE(bad.out.find("\nerror   " + path +
                         ": 14 lines, and a run needs fifteen: a run fails "
                         "with error 62 (Input Past End of File:  " +
                         path + "): add line 15, the Stat column's colour\n"),
            std::string::npos)
      << bad.out;
  EXPECT_TRUE(bad.out.ends_with("\n1 error, 0 warnings: a run would fail.\n")) << bad.out;
  EXPECT_EQ(test::Snapshot(board.path()), fourteen);

  // The home folder alone would do as well in process; a shell may end the tail with a blank.
  const Result usage = RunProgram(out, "--check");
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.out, "Usage: tallyday --check HOMEDIR LOGPATH [/TIME]\n");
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
  // The tools' help lists the option; tallyday's own usage screen is the board's, as it stands.
  for (const char* binary : {TALLYDAY_VIEW_BINARY, TALLYDAY_REPORT_BINARY}) {
    SCOPED_TRACE(binary);
    EXPECT_EQ(test::RunShellCommand(std::string("\"") + binary + "\" --help > \"" +
                                    dir.File("out.txt") + "\""),
              0);
    EXPECT_NE(dir.Read("out.txt").find("  --version "), std::string::npos) << dir.Read("out.txt");
  }
}

}  // namespace
}  // namespace tally
