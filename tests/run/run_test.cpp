#include "run/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "common/upper_case.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/board_files.h"
#include "support/fixed_clock.h"
#include "support/log_builders.h"
#include "support/screen_model.h"
#include "support/temp_dir.h"

namespace tally {
namespace {

using test::ScreenModel;

const std::string kRecordRule(40, '\xC4');

std::string ValidConfig() {
  return "The Lantern Room\r\nPCBOARD\r\nBLT.TXT\r\nUSERS\r\n@X0E\r\n@X08\r\n@X0F\r\n@X0B\r\n"
         "@X0A\r\n@X0C\r\n@X0D\r\n@X0E\r\n@X0F\r\n@X0B\r\n@X0C\r\n";
}

class RunTest : public ::testing::Test {
 protected:
  int RunWith(const std::string& tail, FailureExit failureExit = FailureExit::Zero) {
    Platform platform{clock_, screen_, files_, failureExit};
    return tally::Run(tail, platform);
  }
  std::string Home() const { return dir_.path().string(); }
  // The path of `name` in `home` as the run names it: upper-cased where the command line is.
  static std::string Shown(const std::string& home, std::string_view name) {
    return platform::HomeFile(platform::CommandLineIsUpperCased() ? UpperCase(home) : home, name);
  }
  // The text inside the frame on `row`, from column 3, trailing blanks dropped.
  std::string Line(int row) const {
    std::string text = screen_.Row(row).substr(2, 77);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  // What Line shows of a line of `text`: as much as the frame holds, without trailing blanks. A
  // long temporary folder (`mktemp -d`, Windows') runs past the frame.
  static std::string Framed(std::string text) {
    text.resize(std::min<std::size_t>(text.size(), 77));
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  test::TempDir dir_;
  test::FixedClock clock_{test::Dec22()};
  ScreenModel screen_;
  platform::SystemFiles files_;
};

TEST_F(RunTest, StartScreenFrameAndTitles) {
  RunWith("");
  ASSERT_TRUE(screen_.cleared());
  EXPECT_EQ(screen_.Row(1), "\xDA" + std::string(78, '\xC4') + "\xBF");
  EXPECT_EQ(screen_.Row(24), "\xC0" + std::string(78, '\xC4') + "\xD9");
  EXPECT_EQ(screen_.Row(7), "\xC3" + std::string(78, '\xC4') + "\xB4");
  for (int row : {1, 7, 24}) {
    for (int column : {1, 40, 80}) EXPECT_EQ(screen_.ColorAt(row, column), 8);
  }
  for (int row = 2; row <= 23; ++row) {
    if (row == 7) continue;
    SCOPED_TRACE(row);
    EXPECT_EQ(screen_.CharAt(row, 1), '\xB3');
    EXPECT_EQ(screen_.CharAt(row, 80), '\xB3');
    EXPECT_EQ(screen_.ColorAt(row, 80), 8);
  }
  EXPECT_EQ(screen_.Row(2).substr(31, 14), "TallyDay v2.00");
  EXPECT_EQ(screen_.ColorAt(2, 32), 14);
  EXPECT_EQ(screen_.Row(3).substr(33, 12), "Orvane Works");
  EXPECT_EQ(screen_.ColorAt(3, 34), 13);
  // The help and error lines start at column 34 and end inside the frame.
  const struct {
    int row;
    int color;
    std::string text;
  } credits[] = {
      {5, 10, "Help: man tallyday (tallyday.txt on Windows)"},
      {6, 11, "Errors: ERROR.LOG in the home folder"},
  };
  for (const auto& credit : credits) {
    SCOPED_TRACE(credit.row);
    EXPECT_EQ(screen_.Row(credit.row), "\xB3" + std::string(32, ' ') + credit.text +
                                           std::string(46 - credit.text.size(), ' ') + "\xB3");
    for (int column = 34; column < 34 + static_cast<int>(credit.text.size()); ++column) {
      EXPECT_EQ(screen_.ColorAt(credit.row, column), credit.color) << column;
    }
  }
  EXPECT_EQ(screen_.Row(4), "\xB3" + std::string(78, ' ') + "\xB3");
  EXPECT_EQ(screen_.Row(8), "\xB3" + std::string(78, ' ') + "\xB3");
  EXPECT_EQ(screen_.ColorAt(25, 1), -1) << "row 25 is never written";
}

TEST_F(RunTest, UsageScreenWhenTheTailHasNoBlank) {
  for (const char* tail : {"", "C:\\SC"}) {
    SCOPED_TRACE(tail);
    screen_ = ScreenModel();
    EXPECT_EQ(RunWith(tail), 0);
    const struct {
      int row;
      int color;
      std::string text;
    } rows[] = {
        {9, 12, "InValid Command Line Parameters"},
        {10, 15, std::string(53, '\xC4')},
        {11, 14, "Usage:"},
        {12, 11, "TallyDay [Path to TallyDay Files] [Path & CallerLog File]"},
        {14, 14, "Example for Single-Node:"},
        {15, 11, "TallyDay C:\\PCB\\TALLYDAY C:\\PCB\\MAIN\\CALLER"},
        {16, 11, "TallyDay C:\\WC30\\TALLYDAY C:\\WC30\\ACTIVITY.001"},
        {18, 14, "Example for Multi-Node:"},
        {19, 11, "TallyDay C:\\PCB\\TALLYDAY C:\\PCB\\MAIN\\CALLER%PCBNODE%"},
        {20, 11, "TallyDay C:\\WC30\\TALLYDAY C:\\WC30\\ACTIVITY.%WCNODEID%"},
        {21, 15, std::string(53, '\xC4')},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.row);
      EXPECT_EQ(screen_.Row(row.row).substr(2, row.text.size()), row.text);
      EXPECT_EQ(screen_.ColorAt(row.row, 3), row.color);
      EXPECT_EQ(screen_.ColorAt(row.row, 2 + static_cast<int>(row.text.size())), row.color);
    }
    EXPECT_EQ(screen_.Row(13), "\xB3" + std::string(78, ' ') + "\xB3");
    EXPECT_EQ(screen_.Row(17), "\xB3" + std::string(78, ' ') + "\xB3");
    EXPECT_EQ(screen_.cursorRow(), 24);
    EXPECT_EQ(screen_.cursorColumn(), 1);
    EXPECT_TRUE(screen_.finished());
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path())) << "a usage screen logs nothing";
}

TEST_F(RunTest, MissingConfigurationIsShownAndLogged) {
  EXPECT_EQ(RunWith(Home() + " " + Home() + "/CALLER"), 0);
  const std::string message = "File " + Shown(Home(), "TALLYDAY.CFG") + " not found";
  EXPECT_EQ(Line(9), Framed("  \xFE Error:  " + message));
  EXPECT_EQ(screen_.ColorAt(9, 3), 12);
  EXPECT_EQ(screen_.ColorAt(9, 5), 12);
  EXPECT_EQ(screen_.ColorAt(9, 6), 11);
  EXPECT_EQ(screen_.ColorAt(9, 16), 11);
  EXPECT_EQ(dir_.Read("ERROR.LOG"),
            kRecordRule + "\r\n12-22-2026 14:32:05  Error in TallyDay:  53\r\n" + message + "\r\n");
  EXPECT_EQ(screen_.cursorRow(), 24);
  EXPECT_EQ(screen_.cursorColumn(), 1);
  EXPECT_TRUE(screen_.standardError().empty());
}

TEST_F(RunTest, ErrorRecordsAreAppended) {
  dir_.Write("ERROR.LOG", "earlier\r\n");
  dir_.Write("TALLYDAY.CFG", ValidConfig().substr(0, ValidConfig().rfind("@X0C")));
  RunWith(Home() + " " + Home() + "/CALLER");
  // The configuration of fourteen lines is named, as every failure names the file it met.
  const std::string message = "Input Past End of File:  " + Shown(Home(), "TALLYDAY.CFG");
  EXPECT_EQ(Line(9), ("  \xFE Error:  " + message).substr(0, 77));
  EXPECT_EQ(dir_.Read("ERROR.LOG"), "earlier\r\n" + kRecordRule +
                                        "\r\n12-22-2026 14:32:05  Error in TallyDay:  62\r\n" +
                                        message + "\r\n");
}

TEST_F(RunTest, MissingHomeDirGoesToStandardError) {
  const std::string home = Home() + "/NOWHERE";
  RunWith(home + " " + home + "/CALLER");
  const std::string message = "Path Not Found:  " + Shown(home, "TALLYDAY.CFG");
  // The record has the whole message.
  EXPECT_EQ(Line(9), Framed("  \xFE Error:  " + message));
  EXPECT_EQ(screen_.standardError(),
            kRecordRule + "\r\n12-22-2026 14:32:05  Error in TallyDay:  76\r\n" + message + "\r\n");
  EXPECT_FALSE(std::filesystem::exists(home));
}

TEST_F(RunTest, TimeSwitchAloneIsErrorFiveOnRowNine) {
  RunWith(Home() + " /TIME");
  // No file has been opened yet: the message names none.
  EXPECT_EQ(Line(9), "  \xFE Error:  Illegal Function Call");
  EXPECT_EQ(dir_.Read("ERROR.LOG"), kRecordRule +
                                        "\r\n12-22-2026 14:32:05  Error in TallyDay:  5\r\n"
                                        "Illegal Function Call\r\n");
}

// The host asks for the error code of a failed run (a service manager) or for 0 after every run
// (a board's batch file); a run that did not fail exits 0 either way.
TEST_F(RunTest, AFailedRunExitsWithItsErrorCodeOnlyWhenAsked) {
  // A PCBoard board whose log ends with John Doe's call of today.
  const auto writeBoard = [](const test::TempDir& home, std::string_view excluded) {
    std::string config = "The Lantern Room\r\nPCBOARD\r\n" + home.File("BLT.TXT") + "\r\n" +
                         home.File("USERS") + "\r\n";
    for (int line = 5; line <= 15; ++line) config += "@X0E\r\n";
    home.Write("TALLYDAY.CFG", config);
    home.Write("CALLER", test::CallerLog(test::JohnDoeCallLines()));
    home.Write("TALLYDAY.USR", excluded);
  };
  const struct Row {
    std::string what;
    std::function<void(const test::TempDir& home)> setUp;
    std::string log;  // what follows the home folder in the tail
    int code;         // the error code of the failure; 0 when the run does not fail
  } rows[] = {
      {"no blank: the usage screen", [](const test::TempDir&) {}, "", 0},
      {"no configuration", [](const test::TempDir&) {}, " CALLER", 53},
      {"the switch alone", [](const test::TempDir&) {}, " /TIME", 5},
      {"fourteen configuration lines",
       [](const test::TempDir& home) {
         home.Write("TALLYDAY.CFG", ValidConfig().substr(0, ValidConfig().rfind("@X0C")));
       },
       " CALLER", 62},
      {"a call counted", [&](const test::TempDir& home) { writeBoard(home, ""); }, " CALLER", 0},
      {"the caller excluded", [&](const test::TempDir& home) { writeBoard(home, "JOHN DOE"); },
       " CALLER", 0},
  };
  for (const Row& row : rows) {
    for (const FailureExit failureExit : {FailureExit::Zero, FailureExit::ErrorCode}) {
      SCOPED_TRACE(row.what + (failureExit == FailureExit::Zero ? ", 0 asked" : ", code asked"));
      const test::TempDir home;
      row.setUp(home);
      screen_ = ScreenModel();
      const std::string tail =
          home.path().string() + (row.log == " CALLER" ? " " + home.File("CALLER") : row.log);
      EXPECT_EQ(RunWith(tail, failureExit), failureExit == FailureExit::Zero ? 0 : row.code);
      // Whatever the status, a failure is on the screen and in ERROR.LOG as before.
      EXPECT_EQ(home.Exists("ERROR.LOG"), row.code != 0);
      EXPECT_EQ(screen_.cursorRow(), 24);
      if (row.what == "a call counted") {
        EXPECT_NE(home.Read("BLT.TXT").find("JOHN DOE"), std::string::npos);
      }
    }
  }
}

// Another node's run that holds TALLYDAY.DAT past the wait: still code 70, but the screen and
// ERROR.LOG name the locked file, how long this run waited and who holds it.
TEST_F(RunTest, ALockAnotherNodeHoldsIsNamedWithTheWait) {
  test::WriteBoard(dir_, test::Board::Pcboard);
  dir_.Write("TALLYDAY.DAT", "");
  platform::SystemFiles shortWait(std::chrono::milliseconds(250));
  const auto otherNode = shortWait.Open(dir_.File("TALLYDAY.DAT"), platform::OpenMode::Records);
  otherNode->Lock();
  Platform platform{clock_, screen_, shortWait};
  EXPECT_EQ(tally::Run(test::BoardTail(dir_, test::Board::Pcboard), platform), 0);
  const std::string message = "Permission Denied:  " + Shown(Home(), "TALLYDAY.DAT") +
                              " is locked by another node's run: waited 250 milliseconds for it";
  EXPECT_EQ(Line(13), Framed("  \xFE Error:  " + message));
  EXPECT_EQ(dir_.Read("ERROR.LOG"),
            kRecordRule + "\r\n12-22-2026 14:32:05  Error in TallyDay:  70\r\n" + message + "\r\n");
  EXPECT_EQ(dir_.Read("TALLYDAY.DAT"), "");

  // Whole seconds are told in seconds, and a failure of code 70 that is no held lock keeps its
  // plain message.
  EXPECT_EQ(platform::FailureMessage(platform::Failure::HeldLock(std::chrono::seconds(30)), "X"),
            "Permission Denied:  X is locked by another node's run: waited 30 seconds for it");
  EXPECT_EQ(platform::FailureMessage(platform::Failure(platform::kPermissionDenied), "X"),
            "Permission Denied:  X");
}

TEST(FailureExitTest, OnlyAOneAsksForTheErrorCode) {
  const struct {
    const char* value;  // of TALLYDAY_EXIT_STATUS; null when it is not set
    FailureExit choice;
  } rows[] = {
      {nullptr, FailureExit::Zero}, {"1", FailureExit::ErrorCode}, {"0", FailureExit::Zero},
      {"", FailureExit::Zero},      {"01", FailureExit::Zero},     {" 1", FailureExit::Zero},
      {"yes", FailureExit::Zero},   {"2", FailureExit::Zero},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value == nullptr ? "not set" : std::string("\"") + row.value + "\"");
    EXPECT_EQ(FailureExitFor(row.value), row.choice);
  }
}

TEST_F(RunTest, FirstStatusLineAfterTheConfiguration) {
  dir_.Write("tallyday.cfg", ValidConfig());  // found whatever its case
  RunWith(Home() + " " + Home() + "/CALLER");
  EXPECT_EQ(Line(9), "  \xFE Reading CallerLog Information...");
  EXPECT_EQ(screen_.ColorAt(9, 5), 15);
  EXPECT_EQ(screen_.ColorAt(9, 6), 11);
  EXPECT_EQ(screen_.ColorAt(9, 7), 11);
}

TEST_F(RunTest, LongStatusTextWrapsPastTheFrame) {
  const std::string home = Home() + "/" + std::string(150, 'D');
  RunWith(home + " CALLER");
  const std::string line = "  \xFE Error:  Path Not Found:  " + Shown(home, "TALLYDAY.CFG");
  EXPECT_EQ(screen_.Row(9).substr(2), line.substr(0, 78));
  EXPECT_EQ(screen_.Text(10), line.substr(78, 80));
}

}  // namespace
}  // namespace tally
