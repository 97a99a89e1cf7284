/*
 * Pins the wording and exit status of RunCheck, and that it leaves the board untouched. A test
 * builds a board in a temporary folder, may damage it, and gives the command line to the fixture's
 * Check, which runs the check on real files through a recorder and returns status, lines and file
 * operations. Expected findings spell paths as the run does; folder snapshots and the recorded
 * operations show that nothing was written. MakeBoard comes before the helpers that name the log
 * or the command line, as they go by the board it remembers. The last test covers CheckTail, which
 * decides whether a command line asks for a check.
 */
#include "run/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/upper_case.h"
#include "common/version.h"
#include "daily/caller_record.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/plain_screen.h"
#include "run/run.h"
#include "support/board_colors.h"
#include "support/board_files.h"
#include "support/fixed_clock.h"
#include "support/log_builders.h"
#include "support/recording_files.h"
#include "support/screen_model.h"
#include "support/temp_dir.h"
#include "support/wildcat_builders.h"

namespace tally {
namespace {

using test::Board;

// What a check printed, line by line, and its exit status.
struct Checked {
  int status = -1;
  std::vector<std::string> lines;
  std::vector<test::FileOperation> operations;  // every file operation it asked for
};

// A check of a board in a fresh folder (support/board_files.h), on the clock of Dec22().
class CheckTest : public ::testing::Test {
 public:
  // Remembers the board for LogArgument, Tail and LogShown. It does not empty the folder, so a
  // test that goes through several boards clears away what would disturb the next one.
  void MakeBoard(Board board) {
    board_ = board;
    test::WriteBoard(dir_, board);
  }

  // The log's path as typed on the command line. For a Wildcat board it differs from LogShown,
  // which is the file that is really read.
  std::string LogArgument() const { return test::BoardLogArgument(dir_, board_); }
  std::string Tail() const { return test::BoardTail(dir_, board_); }

  // Runs one check with the plain screen writing to strings and a new recorder around the real
  // files, so the operations returned are those of this call alone. Whatever the check is given,
  // it must print nothing on the error stream.
  Checked Check(const std::string& tail) {
    std::ostringstream out;
    std::ostringstream err;
    platform::PlainScreen screen(out, err);
    test::RecordingFiles files(systemFiles_);
    Platform platform{clock_, screen, files};
    Checked checked;
    checked.status = RunCheck(tail, platform);
    // getline drops the newlines, so the expected lines in the tests are written without them.
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) checked.lines.push_back(line);
    // The recorder goes out of scope with this call, so its list is kept in the result.
    checked.operations = files.operations;
    EXPECT_EQ(err.str(), "");
    return checked;
  }

  // A path from the command line as the run names it: upper-cased where the command line is.
  static std::string Shown(const std::string& path) {
    // Holds for the home folder and the log. Paths that come from TALLYDAY.CFG keep their case,
    // and the tests take those from dir_.File directly.
    return platform::CommandLineIsUpperCased() ? UpperCase(path) : path;
  }
  // A file of the home folder, spelled as the findings spell it: the folder comes from the command
  // line, so it goes through Shown first.
  std::string HomeFile(std::string_view name) const {
    return platform::HomeFile(Shown(dir_.path().string()), name);
  }
  // The log as the run reads it: a Wildcat node's extension widened to three digits.
  std::string LogShown() const { return Shown(test::BoardLogFile(dir_, board_)); }

  test::TempDir dir_;
  test::FixedClock clock_{test::Dec22()};
  // The real files: Check wraps them in a recorder, while a test that needs a true run first hands
  // them to Run as they are.
  platform::SystemFiles systemFiles_;
  Board board_ = Board::Pcboard;
};

// Compares whole lines, so a changed word, blank or path in a finding counts as a missing line.
bool HasLine(const Checked& checked, const std::string& line) {
  return std::find(checked.lines.begin(), checked.lines.end(), line) != checked.lines.end();
}

// Used for failure messages and for comparing a whole output as one text. The last line gets its
// newline too.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The check reads and never writes: every file it opens is opened to read only, and no
// replacement is made.
void ExpectOnlyReads(const Checked& checked) {
  // The journal shows which kinds of operation were asked for; the loop after it looks at the
  // flags and the opening mode that come with each one.
  for (const std::string& operation : test::RecordingFiles::Journal(checked.operations)) {
    SCOPED_TRACE(operation);
    EXPECT_TRUE(operation.starts_with("open ") || operation.starts_with("read ") ||
                operation.starts_with("close "));
  }
  for (const test::FileOperation& operation : checked.operations) {
    SCOPED_TRACE(operation.path);
    EXPECT_FALSE(operation.replacement);
    EXPECT_FALSE(operation.created);
    // The mode is compared for opens alone, the operations that choose one.
    if (operation.kind == test::FileOperation::Kind::Open) {
      EXPECT_EQ(operation.mode, platform::OpenMode::ReadShared);
    }
  }
}

// Compares the entire output, so the order of the findings is pinned as well as their wording:
// home folder, configuration, keep-out list, user file, log, database, history, positions,
// bulletin, error log and the closing sum.
TEST_F(CheckTest, AGoodPcboardBoardIsToldLineByLine) {
  MakeBoard(Board::Pcboard);
  const Checked checked = Check(Tail());
  // The level is padded to eight characters: "ok" with six blanks, "error" with three, "warning"
  // with one. Other tests here count on the path starting at offset 8.
  const std::string cfg = "ok      " + HomeFile("TALLYDAY.CFG") + ": ";
  // The bulletin and user file paths stand in the configuration, not on the command line, so they
  // are expected without upper-casing.
  const std::string bulletin = dir_.File("WHOTODAY");
  const std::string users = dir_.File("USERS");
  const std::vector<std::string> expected = {
      "TallyDay " + std::string(kVersion) + " --check on 12-22-2026, in the current folder " +
          platform::CurrentFolder(),
      "ok      " + Shown(dir_.path().string()) + ": the home folder",
      cfg + "fifteen lines",
      cfg + "line 1, the bulletin's title: \"The Lantern Room\"",
      cfg + "line 2, the board type: \"PCBOARD\", a PCBoard board",
      cfg + "line 3, the bulletin's path: \"" + bulletin + "\"",
      cfg + "line 4, the PCBoard user file's path: \"" + users + "\"",
      cfg + "line 5, the title's colour: \"@X1F\"",
      cfg + "line 6, the frame's colour: \"@X08\"",
      cfg + "line 7, the Name column's colour: \"@X0A\"",
      cfg + "line 8, the From column's colour: \"@X0D\"",
      cfg + "line 9, the third column's colour (Baud, or Time with /TIME): \"@X02\"",
      cfg + "line 10, the Calls column's colour: \"@X03\"",
      cfg + "line 11, the Time column's colour (minutes online): \"@X05\"",
      cfg + "line 12, the Msg column's colour: \"@X06\"",
      cfg + "line 13, the Ups column's colour: \"@X07\"",
      cfg + "line 14, the Dns column's colour: \"@X09\"",
      cfg + "line 15, the Stat column's colour: \"@X04\"",
      "ok      " + HomeFile("TALLYDAY.USR") + ": names nobody: no caller is kept out",
      "ok      " + users + ": 2 users in 400-byte records",
      "ok      " + LogShown() + ": the PCBoard caller log, 704 bytes, readable",
      // The city is the user file's, as the run's lookup finds it.
      "ok      " + LogShown() +
          ": its last call, as a run counts it: JOHN DOE from Dallas, Texas, time of call 1447, "
          "at 2400, 12 minutes",
      "ok      " + HomeFile("TALLYDAY.DAT") + ": not there yet: the day's first call makes it",
      "ok      " + HomeFile("TALLYDAY.HST") +
          ": not there: no finished day is kept (make it empty to keep them)",
      "ok      " + HomeFile("TALLYDAY.POS") +
          ": not there yet: the next run that counts a call makes it",
      "ok      " + bulletin +
          ": not there yet, a run makes it; each run writes the new one beside it and renames "
          "it into place",
      "ok      " + HomeFile("ERROR.LOG") + ": not there: the first failure makes it",
      "No errors, 0 warnings: a run would succeed.",
  };
  // Joined into one text so that a failure shows which lines differ instead of two long lists.
  EXPECT_EQ(Joined(checked.lines), Joined(expected));
  EXPECT_EQ(checked.status, kCheckPassed);
}

// A good board of each type, new or with a day of calls behind it, passes; nothing in its folder
// changes, and every file is only read.
TEST_F(CheckTest, AGoodBoardPassesAndNothingInItsFolderChanges) {
  const struct Row {
    std::string what;
    Board board;
    // 0: a new board. Otherwise a run has counted John Doe's call, and this many calls have ended
    // since, the last one Pat Rogers's: the runs of those before it never came.
    int callsSince;
  } rows[] = {
      {"PCBoard, new", Board::Pcboard, 0},
      {"Wildcat, new", Board::Wildcat, 0},
      {"PCBoard, after a run", Board::Pcboard, 1},
      {"Wildcat, after a run", Board::Wildcat, 1},
      {"PCBoard, a run that never came", Board::Pcboard, 2},
      {"Wildcat, a run that never came", Board::Wildcat, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The folder belongs to the fixture and lasts through all the rows, so the files of the row
    // before, its positions and database among them, have to go first.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      std::filesystem::remove_all(entry.path());
    }
    MakeBoard(row.board);
    // The two boards tell the same call differently: the PCBoard city is the user file's and its
    // time has no colon, while the Wildcat line keeps the log's own city and a time with a colon.
    std::string lastCall = "JOHN DOE from Dallas, Texas, time of call 1447, at 2400, 12 minutes";
    if (row.board == Board::Wildcat) {
      lastCall = "John Doe from Dallas, TX, time of call 14:47, at 2400, 12 minutes";
    }
    if (row.callsSince > 0) {
      // An empty history means that finished days are kept. The run below finishes no day, so the
      // check must later find it still empty.
      dir_.Write("TALLYDAY.HST", "");
      test::ScreenModel screen;
      Platform platform{clock_, screen, systemFiles_};
      // A real run makes the database, the positions and the bulletin, so the check meets files as
      // the program writes them.
      ASSERT_EQ(tally::Run(Tail(), platform), 0);
      ASSERT_TRUE(dir_.Exists("TALLYDAY.POS"));
      // A run can return 0 and still have recorded a problem; without this the board behind the
      // check might not be a good one.
      ASSERT_FALSE(dir_.Exists("ERROR.LOG"));
      const std::vector<std::string> names = {"MARK LANE", "PAT ROGERS"};
      // Takes the last callsSince names: for 1 the loop starts at index 1 and adds PAT ROGERS
      // alone, for 2 it starts at 0 and adds MARK LANE before him.
      for (std::size_t i = names.size() - static_cast<std::size_t>(row.callsSince);
           i < names.size(); ++i) {
        // Index 0 ends at 15:01 and index 1 at 15:02. Both calls open at 15:00, so the time 1502
        // expected below is that of the logoff.
        const std::string end = "15:0" + std::to_string(i + 1);
        if (row.board == Board::Pcboard) {
          // The new call goes after the old text, which stays byte for byte as the run saw it, so
          // the position that run stored still fits the log.
          dir_.Write("CALLER", dir_.Read("CALLER") +
                                   test::CallerLog({test::CallerLine(names[i] + " (9600) (Q) OHIO",
                                                                     "", "12-22-26", "15:00"),
                                                    test::DateLine("12-22-26", end, "Logoff"),
                                                    "MINUTES USED: 7", test::SeparatorLine()}));
        } else {
          // The opening line names no speed, which is why the check is expected to tell this call
          // as a local login.
          dir_.Write("ACTIVITY.001",
                     dir_.Read("ACTIVITY.001") +
                         test::ActivityLog({"15:00 " + names[i] + " [2] - Ohio on 12/22/26",
                                            end + " NODE 1 Logoff: 7 min"}));
        }
      }
      // The check tells the last call in the log, not the last one counted, so with calls added it
      // is no longer John Doe's.
      lastCall = row.board == Board::Pcboard
                     ? "PAT ROGERS from OHIO, time of call 1502, at 9600, 7 minutes"
                     : "PAT ROGERS from Ohio, time of call 15:02, a local login, 7 minutes";
    }
    // Taken after the run and the added calls, so a difference later can come from the check
    // alone.
    const auto before = test::Snapshot(dir_.path());

    const Checked checked = Check(Tail());

    EXPECT_EQ(checked.status, kCheckPassed) << Joined(checked.lines);
    EXPECT_EQ(checked.lines.back(), "No errors, 0 warnings: a run would succeed.");
    EXPECT_TRUE(HasLine(
        checked, "ok      " + LogShown() + ": its last call, as a run counts it: " + lastCall))
        << Joined(checked.lines);
    if (row.board == Board::Wildcat) {
      EXPECT_TRUE(HasLine(checked, "ok      " + HomeFile("TALLYDAY.CFG") +
                                       ": line 2, the board type: \"Wildcat\", a Wildcat board"))
          << Joined(checked.lines);
      // The typed name and the name read differ on a Wildcat board, and the check has to tell the
      // user which file it went to.
      EXPECT_TRUE(HasLine(checked, "ok      " + Shown(LogArgument()) + ": read as " + LogShown() +
                                       ": a Wildcat run fills the extension to three digits"));
    }
    if (row.callsSince > 0) {
      // Still one caller, however many calls were added: the check reads the database and counts
      // nothing into it.
      EXPECT_TRUE(HasLine(checked, "ok      " + HomeFile("TALLYDAY.DAT") + ": today's, 1 caller"));
      EXPECT_TRUE(HasLine(checked, "ok      " + HomeFile("TALLYDAY.HST") + ": empty, no day kept"));
      EXPECT_TRUE(
          HasLine(checked, "ok      " + HomeFile("TALLYDAY.POS") + ": how far 1 log is counted"));
      EXPECT_TRUE(HasLine(checked, "ok      " + dir_.File("WHOTODAY") +
                                       ": the bulletin; each run writes the new one beside it and "
                                       "renames it into place"));
    }
    // The last call belongs to the next run anyway, so only calls between the position and that
    // one count as missed. With callsSince 2 that is one, MARK LANE's; with 0 or 1 the line must
    // be absent, which is why both sides are compared.
    EXPECT_EQ(HasLine(checked, "ok      " + HomeFile("TALLYDAY.POS") + ": 1 call in " + LogShown() +
                                   " after its position, whose runs never came: the next run "
                                   "counts them too"),
              row.callsSince == 2)
        << Joined(checked.lines);
    EXPECT_EQ(test::Snapshot(dir_.path()), before);
    ExpectOnlyReads(checked);
  }
}

// Each fault is one line that names the file and what is wrong; an error makes the check fail as
// the run would, a warning does not. Nothing is written or made on the way.
TEST_F(CheckTest, EachFaultNamesTheFileAndWhatIsWrong) {
  const struct Row {
    std::string what;
    Board board;
    std::function<void(const test::TempDir&)> setUp;
    // A function of the fixture, since the folder's path and the board's log name are known only
    // while the test runs.
    std::function<std::string(const CheckTest&)> line;  // the finding, in full
    // The status of the whole check, not of this one finding. A row may look for a warning and
    // still expect kCheckFailed, because something else on the same board is an error.
    int status;
    // Left empty when one line is enough; the loop tests for that before it calls it.
    std::function<std::string(const CheckTest&)> also = nullptr;  // another line it makes
    bool alone = false;  // the finding is the only line that names its file
  } rows[] = {
      {"a configuration of fourteen lines", Board::Pcboard,
       [](const test::TempDir& dir) {
         const std::string config = dir.Read("TALLYDAY.CFG");
         dir.Write("TALLYDAY.CFG", config.substr(0, config.rfind("@X04")));
       },
       [](const CheckTest& t) {
         const std::string path = t.HomeFile("TALLYDAY.CFG");
         return "error   " + path +
                ": 14 lines, and a run needs fifteen: a run fails with error 62 (Input Past End "
                "of File:  " +
                path + "): add line 15, the Stat column's colour";
       },
       kCheckFailed},
      {"a user file in a folder that is not there", Board::Pcboard,
       [](const test::TempDir& dir) {
         const std::string config = dir.Read("TALLYDAY.CFG");
         std::string changed = config;
         // Puts a folder into the path that is never made. A run can make a missing user file but
         // not a missing folder, so this is error 76 and not the warning of the next row.
         changed.replace(config.find(dir.File("USERS")), dir.File("USERS").size(),
                         dir.File("GONE/USERS"));
         dir.Write("TALLYDAY.CFG", changed);
       },
       [](const CheckTest& t) {
         const std::string path = t.dir_.File("GONE/USERS");
         return "error   " + path + ": a run fails with error 76 (Path Not Found:  " + path +
                "): its folder does not exist; make it, or fix the path (line 4 of TALLYDAY.CFG)";
       },
       kCheckFailed,
       [](const CheckTest& t) {
         // The same fault shows a second time at the log, because reading the last call looks the
         // caller up in the user file.
         return "error   " + t.LogShown() +
                ": its last call is \"JOHN DOE\"'s, and a run reading it fails with error 76 "
                "(Path Not Found:  " +
                t.dir_.File("GONE/USERS") + ")";
       }},
      {"a user file that is not there", Board::Pcboard,
       [](const test::TempDir& dir) { std::filesystem::remove(dir.path() / "USERS"); },
       [](const CheckTest& t) {
         // Only a warning: the folder is there, so a run makes the file and goes on, with poorer
         // cities as the cost.
         return "warning " + t.dir_.File("USERS") +
                ": not found: a run makes it empty, and every caller keeps the city the log "
                "gives; check line 4 of TALLYDAY.CFG";
       },
       kCheckPassed},
      {"a Wildcat log that is not there", Board::Wildcat,
       [](const test::TempDir& dir) { std::filesystem::remove(dir.path() / "ACTIVITY.001"); },
       [](const CheckTest& t) {
         // Here a missing file is an error although a run would make it, because the empty log it
         // makes holds no call to read.
         return "error   " + t.LogShown() +
                ": not found: a Wildcat run makes it empty and then a run fails with error 63 "
                "(Bad Record Number:  " +
                t.LogShown() + "): check the path and the node's number";
       },
       kCheckFailed},
      {"a PCBoard log too short for a line", Board::Pcboard,
       [](const test::TempDir& dir) { dir.Write("CALLER", "12-22-26 (14:47)\r\n"); },
       [](const CheckTest& t) {
         // The log is 18 bytes long, one short line with its line end, and gives the same error 63
         // as an empty one.
         return "error   " + t.LogShown() +
                ": its last call cannot be read: a run fails with error 63 (Bad Record Number:  " +
                t.LogShown() +
                "): the log is too short to hold a call (a new log: the board's first call fills "
                "it), or a Wildcat log begins with an empty line";
       },
       kCheckFailed},
      {"no TALLYDAY.USR", Board::Pcboard,
       [](const test::TempDir& dir) { std::filesystem::remove(dir.path() / "TALLYDAY.USR"); },
       [](const CheckTest& t) {
         // An empty TALLYDAY.USR is good and keeps nobody out, but a missing one stops the run.
         const std::string path = t.HomeFile("TALLYDAY.USR");
         return "error   " + path +
                ": not found: a run that reads a caller's name fails with error 53 (File " + path +
                " not found): make it; an empty file keeps nobody out";
       },
       kCheckFailed},
      {"a folder where TALLYDAY.USR belongs", Board::Pcboard,
       [](const test::TempDir& dir) {
         // The file has to go first, as a folder cannot be made under a name that is taken.
         std::filesystem::remove(dir.path() / "TALLYDAY.USR");
         std::filesystem::create_directory(dir.path() / "TALLYDAY.USR");
       },
       [](const CheckTest& t) {
         // Something does stand under the name, so it is error 75 and not the error 53 of a
         // missing file.
         const std::string path = t.HomeFile("TALLYDAY.USR");
         return "error   " + path +
                ": a run fails with error 75 (Path/File Access Error:  " + path +
                "): a folder stands where the file belongs";
       },
       kCheckFailed},
      {"TALLYDAY.USR names the caller", Board::Pcboard,
       [](const test::TempDir& dir) { dir.Write("TALLYDAY.USR", "john doe\r\n"); },
       [](const CheckTest& t) {
         // The list says "john doe" and the log JOHN DOE, so the match takes no notice of case.
         // Stopping at a caller who is kept out is what a run is meant to do, hence "ok" and a
         // passing status.
         return "ok      " + t.LogShown() +
                ": its last call is \"JOHN DOE\"'s, whom TALLYDAY.USR keeps out: a run stops there "
                "and counts nothing";
       },
       kCheckPassed},
      {"a damaged TALLYDAY.POS", Board::Pcboard,
       [](const test::TempDir& dir) {
         // The first line is right, but the second is a bare "log" with nothing after it, so the
         // whole is taken as damaged.
         dir.Write("TALLYDAY.POS", "TallyDay positions 1\r\nlog\r\n");
       },
       [](const CheckTest& t) {
         return "warning " + t.HomeFile("TALLYDAY.POS") +
                ": not as the program writes it: a run says so, records error 59 in ERROR.LOG, "
                "counts its log's last call only and writes it anew";
       },
       kCheckPassed},
      {"a TALLYDAY.POS of another TALLYDAY.DAT", Board::Pcboard,
       [](const test::TempDir& dir) {
         // A good database of today, so the finding below can come only from the positions not
         // fitting it.
         dir.Write("TALLYDAY.DAT", EncodeCallerRecord(DateHeader(test::Dec22())) +
                                       EncodeCallerRecord({.name = "MARY ROE", .calls = 1}));
         dir.Write("TALLYDAY.POS",
                   "TallyDay positions 1\r\ndatabase 0123456789abcdef from "
                   "0123456789abcdef\r\n");
       },
       [](const CheckTest& t) {
         // Told apart from the damaged file of the row before: here the form is right and the
         // content belongs to another database. What a run does about it is the same in both.
         return "warning " + t.HomeFile("TALLYDAY.POS") +
                ": does not fit TALLYDAY.DAT, which something other than a run has changed: a run "
                "says so, records error 59 in ERROR.LOG, counts its log's last call only and "
                "writes it anew";
       },
       kCheckPassed},
      {"a Wildcat code on a PCBoard board", Board::Pcboard,
       [](const test::TempDir& dir) {
         std::string config = dir.Read("TALLYDAY.CFG");
         config.replace(config.find("@X0A"), 4, "@0A@");
         dir.Write("TALLYDAY.CFG", config);
       },
       [](const CheckTest& t) {
         return "warning " + t.HomeFile("TALLYDAY.CFG") +
                ": line 7, the Name column's colour: \"@0A@\" is a Wildcat colour code, which a "
                "PCBoard board shows as text: write \"@X0A\" instead";
       },
       kCheckPassed},
      {"text that is no code on a Wildcat board", Board::Wildcat,
       [](const test::TempDir& dir) {
         std::string config = dir.Read("TALLYDAY.CFG");
         config.replace(config.find("@04@"), 4, "red");
         dir.Write("TALLYDAY.CFG", config);
       },
       [](const CheckTest& t) {
         // "red" is no code of either board, so the finding has no replacement to offer and
         // explains what will be seen.
         return "warning " + t.HomeFile("TALLYDAY.CFG") +
                ": line 15, the Stat column's colour: \"red\" is not a Wildcat colour code "
                "(\"@0E@\" and the like): the bulletin carries it as it stands, and the board "
                "shows as text what is not a code";
       },
       kCheckPassed},
      {"WILDCAT with a blank after it", Board::Pcboard,
       [](const test::TempDir& dir) {
         std::string config = dir.Read("TALLYDAY.CFG");
         config.replace(config.find("PCBOARD"), 7, "WILDCAT ");
         dir.Write("TALLYDAY.CFG", config);
       },
       [](const CheckTest& t) {
         return "warning " + t.HomeFile("TALLYDAY.CFG") +
                ": line 2, the board type: \"WILDCAT \" selects PCBoard: only WILDCAT with no "
                "blank before or after it, in any case, selects Wildcat";
       },
       kCheckPassed},
      {"TALLYDAY.DAT ending in part of a record", Board::Pcboard,
       [](const test::TempDir& dir) {
         // A 65-byte header and ten blanks make 75 bytes: one whole record and 10 bytes over.
         dir.Write("TALLYDAY.DAT",
                   EncodeCallerRecord(DateHeader(test::Dec22())) + std::string(10, ' '));
       },
       [](const CheckTest& t) {
         return "warning " + t.HomeFile("TALLYDAY.DAT") +
                ": 10 bytes at its end make no whole 65-byte record: no caller's, and the next "
                "call writes over them";
       },
       kCheckPassed},
      {"TALLYDAY.DAT of an earlier day", Board::Pcboard,
       [](const test::TempDir& dir) {
         // The clock stands at December 22, so this header is yesterday's. That is an ordinary day
         // change and told as "ok", not as a warning.
         dir.Write("TALLYDAY.DAT", EncodeCallerRecord(DateHeader({2026, 12, 21, 23, 0, 0})) +
                                       EncodeCallerRecord({.name = "MARY ROE", .calls = 1}));
       },
       [](const CheckTest& t) {
         return "ok      " + t.HomeFile("TALLYDAY.DAT") +
                ": the day \"12-21-2026\", 1 caller: today's first call empties it, after adding "
                "that day to the history when one is kept";
       },
       kCheckPassed},
      {"a history cut short", Board::Pcboard,
       [](const test::TempDir& dir) { dir.Write("TALLYDAY.HST", std::string(10, 'x')); },
       [](const CheckTest& t) {
         // Ten bytes are less than one record and no whole record comes before them, so the part
         // record begins at byte 0.
         return "warning " + t.HomeFile("TALLYDAY.HST") +
                ": the last 10 bytes, from byte 0, are less than a record: a day change says so "
                "and records error 59 in ERROR.LOG, and the readers skip it";
       },
       kCheckPassed},
      {"a folder where the bulletin belongs", Board::Pcboard,
       [](const test::TempDir& dir) { std::filesystem::create_directory(dir.path() / "WHOTODAY"); },
       [](const CheckTest& t) {
         const std::string path = t.dir_.File("WHOTODAY");
         // A new bulletin is put in place by a rename, but a folder under its name makes the run
         // fail, so the check must not pass it as "not there yet".
         return "error   " + path +
                ": a run fails with error 75 (Path/File Access Error:  " + path +
                "): a folder stands where the file belongs";
       },
       kCheckFailed},
      {"a bulletin in a folder that is not there: nothing more of it", Board::Pcboard,
       [](const test::TempDir& dir) {
         const std::string config = dir.Read("TALLYDAY.CFG");
         std::string changed = config;
         changed.replace(config.find(dir.File("WHOTODAY")), dir.File("WHOTODAY").size(),
                         dir.File("GONE/WHOTODAY"));
         dir.Write("TALLYDAY.CFG", changed);
       },
       [](const CheckTest& t) {
         const std::string path = t.dir_.File("GONE/WHOTODAY");
         // This row also sets alone: once the folder is known to be missing, the check must not go
         // on to say that a run will make the bulletin there.
         return "error   " + path + ": a run fails with error 76 (Path Not Found:  " + path +
                "): its folder does not exist; make it, or fix the path";
       },
       kCheckFailed, nullptr, true},
      {"paths in TALLYDAY.CFG with a blank at an end", Board::Pcboard,
       [](const test::TempDir& dir) {
         std::string config = dir.Read("TALLYDAY.CFG");
         // The two paths try both ends, with a blank after this one and before the user file's.
         config.replace(config.find(dir.File("WHOTODAY")), dir.File("WHOTODAY").size(),
                        dir.File("WHOTODAY") + " ");
         // Replacing zero characters inserts the blank. The position is looked up in the text
         // already changed, since the edit above moved what follows it by one.
         config.replace(config.find(dir.File("USERS")), 0, " ");
         dir.Write("TALLYDAY.CFG", config);
       },
       [](const CheckTest& t) {
         const std::string path = t.dir_.File("WHOTODAY");
         return "warning " + t.HomeFile("TALLYDAY.CFG") + ": line 3, the bulletin's path: \"" +
                path +
                " \" begins or ends with a blank, which a run keeps as part of the path: it opens "
                "\"" +
                path + " \", not \"" + path + "\"; take the blank out";
       },
       kCheckFailed,
       [](const CheckTest& t) {
         const std::string path = t.dir_.File("USERS");
         // The quotes matter here: they are what makes the blank at the start of the path visible.
         return "warning " + t.HomeFile("TALLYDAY.CFG") +
                ": line 4, the PCBoard user file's path: \" " + path +
                "\" begins or ends with a blank, which a run keeps as part of the path: it opens "
                "\" " +
                path + "\", not \"" + path + "\"; take the blank out";
       }},
      {"a configuration of fourteen lines: the rest is checked with them", Board::Pcboard,
       [](const test::TempDir& dir) {
         const std::string config = dir.Read("TALLYDAY.CFG");
         // The same cut as in the first row, but this one looks for what the check still does
         // after it: the sentence that says it goes on, and the log's last call read in spite of
         // the missing colour.
         dir.Write("TALLYDAY.CFG", config.substr(0, config.rfind("@X04")));
       },
       [](const CheckTest&) -> std::string {
         return "A run stops at this error. The check goes on with the 14 lines there are: what "
                "follows is what a run would meet once the file is whole.";
       },
       kCheckFailed,
       [](const CheckTest& t) {
         return "ok      " + t.LogShown() +
                ": its last call, as a run counts it: JOHN DOE from Dallas, Texas, time of call "
                "1447, at 2400, 12 minutes";
       }},
      {"a configuration of three lines: the bulletin, but not the user file or the log",
       Board::Pcboard,
       [](const test::TempDir& dir) {
         const std::string config = dir.Read("TALLYDAY.CFG");
         dir.Write("TALLYDAY.CFG", config.substr(0, config.find(dir.File("USERS"))));
       },
       [](const CheckTest& t) {
         return "ok      " + t.dir_.File("WHOTODAY") +
                ": not there yet, a run makes it; each run writes the new one beside it and "
                "renames it into place";
       },
       kCheckFailed,
       [](const CheckTest& t) {
         // The database lies in the home folder and needs nothing from the missing lines, so it is
         // still looked at.
         return "ok      " + t.HomeFile("TALLYDAY.DAT") +
                ": not there yet: the day's first call makes it";
       }},
      {"a log a run stops at", Board::Pcboard,
       [](const test::TempDir& dir) { dir.Write("CALLER", "12-22-26 (14:47)\r\n"); },
       [](const CheckTest&) -> std::string {
         // The findings after a log error come under this sentence, so that a reader does not take
         // them for what the next run will do.
         return "A run stops at the log's error above. What follows is what it would meet once "
                "that is mended.";
       },
       kCheckFailed},
      {"caller records the program never writes", Board::Pcboard,
       [](const test::TempDir& dir) {
         // The name is split into two literals because D is a hexadecimal digit: in one piece,
         // \x01 and the D would be read as a single escape. The finding shows the byte as a dot,
         // JOHN.DOE.
         const std::string garbled = EncodeCallerRecord({.name = "JOHN\x01"
                                                                 "DOE",
                                                         .timeOfCall = "ab:cd",
                                                         .baud = 2400,
                                                         .calls = -244});
         // The header is record 1 and MARY ROE, who is sound, record 2, so the bad ones are
         // records 3 and 4. The last is made of zero bytes from end to end.
         dir.Write("TALLYDAY.DAT",
                   EncodeCallerRecord(DateHeader(test::Dec22())) +
                       EncodeCallerRecord({.name = "MARY ROE", .timeOfCall = "1358", .calls = 1}) +
                       garbled + std::string(kRecordSize, '\0'));
       },
       [](const CheckTest& t) {
         // One line gathers all the faults of a record, and its speed of 2400, which is sound, is
         // not among them.
         return "warning " + t.HomeFile("TALLYDAY.DAT") +
                ": record 3, \"JOHN.DOE\", is not one the program writes: its name holds bytes "
                "below 32; its calls -244 is negative; its time of call \"ab:cd\" is not a time. "
                "The bulletin shows it as it stands, to every caller";
       },
       kCheckPassed,
       [](const CheckTest& t) {
         // The zero bytes of the time show as five dots, while a name of nothing but zero bytes
         // shows as empty and gets its own wording.
         return "warning " + t.HomeFile("TALLYDAY.DAT") +
                ": record 4, \"\", is not one the program writes: its name is zero bytes; its time "
                "of call \".....\" is not a time. The bulletin shows it as it stands, to every "
                "caller";
       }},
      {"a header that is not a date", Board::Pcboard,
       [](const test::TempDir& dir) {
         std::string header = EncodeCallerRecord(DateHeader(test::Dec22()));
         // Overwrites the date's columns only, so the record is still a header in form but names
         // month 13 and day 45.
         header.replace(kHeaderDateOffset, kHeaderDateWidth, "13-45-2026");
         dir.Write(
             "TALLYDAY.DAT",
             header + EncodeCallerRecord({.name = "MARY ROE", .timeOfCall = "1358", .calls = 1}));
       },
       [](const CheckTest& t) {
         // With no history the next day change would drop MARY ROE, so the finding says how to
         // keep her. The row after this one has the same header and a history.
         return "warning " + t.HomeFile("TALLYDAY.DAT") +
                ": its header \"13-45-2026\" is not a date, 1 caller: with no history "
                "(TALLYDAY.HST) kept, today's first call empties the day and its callers are "
                "lost; make an empty TALLYDAY.HST to keep them";
       },
       kCheckPassed},
      {"a header that is not a date, with a history", Board::Pcboard,
       [](const test::TempDir& dir) {
         std::string header = EncodeCallerRecord(DateHeader(test::Dec22()));
         header.replace(kHeaderDateOffset, kHeaderDateWidth, "13-45-2026");
         dir.Write(
             "TALLYDAY.DAT",
             header + EncodeCallerRecord({.name = "MARY ROE", .timeOfCall = "1358", .calls = 1}));
         // This empty file is the whole difference from the row before: with a history to go to,
         // the callers are kept, under the day before the next call's date.
         dir.Write("TALLYDAY.HST", "");
       },
       [](const CheckTest& t) {
         return "warning " + t.HomeFile("TALLYDAY.DAT") +
                ": its header \"13-45-2026\" is not a date, 1 caller: today's first call keeps "
                "the day's callers in the history (TALLYDAY.HST) as the day before that call's "
                "date, says so on its screen and in ERROR.LOG (code 59), and starts the day "
                "afresh";
       },
       kCheckPassed},
      {"a Wildcat log missing beside other nodes' logs", Board::Wildcat,
       [](const test::TempDir& dir) {
         // Moves the node's own log to node 2's name. What is left looks like a board whose
         // command line names the wrong node.
         std::filesystem::rename(dir.path() / "ACTIVITY.001", dir.path() / "ACTIVITY.002");
         dir.Write("ACTIVITY.003", "");
         dir.Write("ACTIVITY.TXT", "");  // no node's
       },
       [](const CheckTest& t) {
         // The two node logs are listed and ACTIVITY.TXT is not, since its extension is no number.
         // The check fails all the same, as the missing log is an error in itself.
         return "warning " + t.LogShown() + ": not there, but other nodes' activity logs are (" +
                Shown(t.dir_.File("ACTIVITY.002")) + ", " + Shown(t.dir_.File("ACTIVITY.003")) +
                "): a run would make this one, empty; is the node's number on the command line "
                "right?";
       },
       kCheckFailed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Starts each row from an empty folder, because several rows leave folders or broken files
    // that MakeBoard would not take away.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      std::filesystem::remove_all(entry.path());
    }
    MakeBoard(row.board);
    row.setUp(dir_);
    // Taken once the damage is done, so it holds the faulty board as the check must leave it.
    const auto before = test::Snapshot(dir_.path());

    const Checked checked = Check(Tail());

    // The expected text is built after MakeBoard, since LogShown depends on the board of this row.
    EXPECT_TRUE(HasLine(checked, row.line(*this))) << Joined(checked.lines);
    if (row.also) {
      EXPECT_TRUE(HasLine(checked, row.also(*this))) << Joined(checked.lines);
    }
    if (row.alone) {
      const std::string line = row.line(*this);
      // Cuts out the path with its colon and blank: from "error   /x/GONE/WHOTODAY: a run" it
      // takes "/x/GONE/WHOTODAY: ". The colon after a Windows drive letter has no blank behind it,
      // so it does not end the path early.
      const std::string named = line.substr(8, line.find(": ") - 8 + 2);
      // Asks for the path at offset 8, right after the level. The configuration's own line quotes
      // the same path further on and so is not counted.
      EXPECT_EQ(std::count_if(checked.lines.begin(), checked.lines.end(),
                              [&](const std::string& l) { return l.find(named) == 8; }),
                1)
          << Joined(checked.lines);
    }
    EXPECT_EQ(checked.status, row.status) << Joined(checked.lines);
    EXPECT_EQ(test::Snapshot(dir_.path()), before);
    ExpectOnlyReads(checked);
  }
}

// A colour code of the other board is told in the board's own form, digit for digit: between
// them, the codes below use every hexadecimal digit as the background and as the foreground.
TEST_F(CheckTest, TheOtherBoardsColourCodeIsToldInTheBoardsOwn) {
  const std::vector<std::string> digits = {"01", "23", "45", "67", "89", "AB",
                                           "CD", "EF", "F0", "DC", "B9"};
  for (const Board board : {Board::Pcboard, Board::Wildcat}) {
    SCOPED_TRACE(board == Board::Pcboard ? "PCBoard" : "Wildcat");
    MakeBoard(board);
    std::string config;
    std::istringstream lines(dir_.Read("TALLYDAY.CFG"));
    std::size_t number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      // The first four lines are title, board type and paths. They stay, so the board still works
      // and the colours are what the check finds fault with.
      if (number >= 5) {
        const std::string& code = digits[number - 5];
        line = board == Board::Pcboard ? "@" + code + "@\r" : "@X" + code + "\r";
      }
      config += line + "\n";
    }
    dir_.Write("TALLYDAY.CFG", config);
    const Checked checked = Check(Tail());
    for (std::size_t line = 5; line <= 15; ++line) {
      const std::string& code = digits[line - 5];
      const std::string given = board == Board::Pcboard ? "@" + code + "@" : "@X" + code;
      const std::string own = board == Board::Pcboard ? "@X" + code : "@" + code + "@";
      const std::string told =
          "\"" + given + "\" is a " + (board == Board::Pcboard ? "Wildcat" : "PCBoard") +
          " colour code, which a " + (board == Board::Pcboard ? "PCBoard" : "Wildcat") +
          " board shows as text: write \"" + own + "\" instead";
      const auto found =
          std::find_if(checked.lines.begin(), checked.lines.end(), [&](const std::string& l) {
            return l.starts_with("warning ") &&
                   l.find(": line " + std::to_string(line) + ", ") != std::string::npos;
          });
      // Stops the test here if there is no such line, because the next statement reads through the
      // iterator.
      ASSERT_NE(found, checked.lines.end()) << Joined(checked.lines);
      // Compares the end alone, which leaves out the column's name in the middle of the finding.
      EXPECT_TRUE(found->ends_with(told)) << *found;
    }
  }
}

// The command line as the run takes it: the two paths, and /TIME at its end.
TEST_F(CheckTest, TheCommandLineIsTakenAsTheRunTakesIt) {
  // One board serves all the rows, as a check changes nothing in it.
  MakeBoard(Board::Pcboard);
  const std::string home = dir_.path().string();
  // The words are taken by place: with one word after the home folder, "/TIME" is the log's path
  // and not the option. A home folder with a blank after it gives an empty log path, which is why
  // "File  not found" has two blanks.
  const struct Row {
    std::string tail;
    std::string line;  // the finding, in full
    int status;
  } rows[] = {
      {home + " " + LogArgument() + " /TIME",
       "ok      /TIME: the bulletin shows each caller's time of call instead of the speed",
       kCheckPassed},
      {home + " /TIME",
       "error   /TIME: the log's path is \"/TIME\" alone: a run fails with error 5 (Illegal "
       "Function Call): give the log's path before /TIME",
       kCheckFailed},
      {home + " ",
       "error   (an empty path): a run fails with error 53 (File  not found): make it, or fix its "
       "path",
       kCheckFailed},
      {home + "/GONE " + LogArgument(),
       "error   " + Shown(home + "/GONE") +
           ": no such folder: the home folder holds TALLYDAY.CFG, and a run fails with error 76 "
           "(Path Not Found:  " +
           platform::HomeFile(Shown(home + "/GONE"), "TALLYDAY.CFG") +
           "): make it, or fix the command line",
       kCheckFailed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tail);
    const Checked checked = Check(row.tail);
    EXPECT_TRUE(HasLine(checked, row.line)) << Joined(checked.lines);
    EXPECT_EQ(checked.status, row.status);
  }
  // Without the blank after the home folder there is no log path at all, not even an empty one, so
  // these two tails get the usage line and its own status.
  for (const std::string& tail : {std::string(), home}) {
    SCOPED_TRACE("no log: " + tail);
    const Checked checked = Check(tail);
    EXPECT_EQ(checked.lines,
              std::vector<std::string>{"Usage: tallyday --check HOMEDIR LOGPATH [/TIME]"});
    EXPECT_EQ(checked.status, kCheckUsage);
    // The usage line is printed before a single file is touched, even when the home folder was
    // given.
    EXPECT_TRUE(checked.operations.empty());
  }
}

// A relative path is taken from the current folder, which the line names.
TEST_F(CheckTest, ARelativePathIsToldWithTheFolderItIsTakenFrom) {
  MakeBoard(Board::Pcboard);
  std::string config = dir_.Read("TALLYDAY.CFG");
  // A bare name with no folder, and one unlikely to stand in the folder the tests start from.
  config.replace(config.find(dir_.File("WHOTODAY")), dir_.File("WHOTODAY").size(),
                 "TALLYDAY-CHECK-WHOTODAY");
  dir_.Write("TALLYDAY.CFG", config);
  const Checked checked = Check(Tail());
  EXPECT_TRUE(HasLine(checked,
                      "warning TALLYDAY-CHECK-WHOTODAY: relative, so taken from the "
                      "current folder (" +
                          platform::CurrentFolder() +
                          "), as on DOS, not from the home folder: the board's batch "
                          "file must start the program there, or give the full path"))
      << Joined(checked.lines);
  // The snapshots of other tests cover the board's folder, and this name leads outside it, so its
  // absence is looked at directly.
  EXPECT_FALSE(std::filesystem::exists("TALLYDAY-CHECK-WHOTODAY"));
  EXPECT_EQ(checked.status, kCheckPassed);

  // The home folder given from the current folder, as a batch file may.
  const std::string home = std::filesystem::relative(dir_.path()).string();
  // No relative path exists between two Windows drives, and a blank inside it would split the
  // command line into the wrong words.
  if (home.empty() || home.find(' ') != std::string::npos) return;  // no such path from here
  // Only the home folder is relative now; the log keeps its full path. The configuration still
  // names the relative bulletin, and the two warnings together leave the status at passed.
  const Checked relative = Check(home + " " + LogArgument());
  EXPECT_TRUE(HasLine(relative, "warning " + Shown(home) +
                                    ": relative, so taken from the current folder (" +
                                    platform::CurrentFolder() +
                                    "), as on DOS: the board's batch file must start the program "
                                    "there, or give the full path"))
      << Joined(relative.lines);
  EXPECT_EQ(relative.status, kCheckPassed) << Joined(relative.lines);
}

// A log with no position holding calls of today before its last: the check says how many the
// first run leaves out and names --count-today; on a database that holds callers of today, that
// the option would count nothing.
TEST_F(CheckTest, ALogWithNoPositionIsToldTheCallsItsFirstRunLeavesOut) {
  for (const Board board : {Board::Pcboard, Board::Wildcat}) {
    SCOPED_TRACE(board == Board::Pcboard ? "PCBoard" : "Wildcat");
    // The end of this loop writes a database with a caller of today. Left in place, it would give
    // the second board the other warning; on the first pass there is nothing to remove, and that
    // does no harm.
    std::filesystem::remove(dir_.path() / "TALLYDAY.DAT");
    MakeBoard(board);
    std::string log = board == Board::Pcboard ? "" : "Activity log\r\n";
    // JOHN DOE comes last and is the call a first run counts, which leaves the two before him as
    // the "2 calls of today" in the finding.
    for (const char* name : {"KATE MORRIS", "LEE CHAN", "JOHN DOE"}) {
      const std::string start = log.size() % 2 == 0 ? "09:00" : "10:00";
      // Each call lies on the clock's own date and is closed by a logoff line. The end keeps the
      // opening's hour: 09:00 is followed by 09:30.
      if (board == Board::Pcboard) {
        log += test::CallerLog(
            {test::CallerLine(std::string(name) + " (2400) (Q) DALLAS, TX", "", "12-22-26", start),
             test::DateLine("12-22-26", start.substr(0, 3) + "30", "Logoff"), "MINUTES USED: 9",
             test::SeparatorLine()});
      } else {
        log += test::ActivityLog({test::OpeningLine(name, "Dallas, TX", "2400", "12/22/26"),
                                  start.substr(0, 3) + "30 NODE 1 Logged off normally: 9 min"});
      }
    }
    // Takes the place of the log that MakeBoard wrote. The board has had no run, so there is no
    // TALLYDAY.POS to go with it.
    dir_.Write(board == Board::Pcboard ? "CALLER" : "ACTIVITY.001", log);
    // The command as the finding must print it, with the home folder and the log spelled as the
    // run names them.
    const std::string option =
        "tallyday --count-today " + Shown(dir_.path().string()) + " " + LogShown();
    Checked checked = Check(Tail());
    EXPECT_TRUE(HasLine(checked, "warning " + LogShown() +
                                     ": 2 calls of today before its last call: the first run "
                                     "counts its last call only and leaves them out; run " +
                                     option + " once instead of it to count them"))
        << Joined(checked.lines);
    ExpectOnlyReads(checked);

    // Now the database holds a caller of today. MARY ROE is not in the log, but the check warns
    // all the same, since without a position nothing tells which of the log's calls are counted
    // already.
    dir_.Write(
        "TALLYDAY.DAT",
        EncodeCallerRecord({.name = "\x1A"
                                    "12-22-2026"}) +
            EncodeCallerRecord(
                {.name = "MARY ROE", .from = "TULSA, OK", .timeOfCall = "0800", .calls = 1}));
    checked = Check(Tail());
    // The option is still named, but now to say that it would not help.
    EXPECT_TRUE(
        HasLine(checked, "warning " + LogShown() +
                             ": no position, and TALLYDAY.DAT holds callers of today: the next run "
                             "counts the log's last call only, and " +
                             option +
                             " would count nothing, as the merge cannot tell the log's earlier "
                             "calls from those counted"))
        << Joined(checked.lines);
  }
}

// CheckTail skips leading blanks, compares the whole first word in any case, and gives back what
// follows with its case kept. So "--checked" is not taken, and neither is a "--check" that comes
// second.
TEST(CheckTailTest, OnlyAFirstWordOfCheckAsksForIt) {
  const struct {
    const char* raw;
    // Empty text and no value differ: "--check" alone asks for a check with nothing to check,
    // which RunCheck answers with its usage line, while no value means that no check was asked
    // for.
    std::optional<std::string> tail;
  } rows[] = {
      {"--check C:\\SC C:\\CALLER", "C:\\SC C:\\CALLER"},
      {"--CHECK C:\\SC C:\\CALLER /TIME", "C:\\SC C:\\CALLER /TIME"},
      {"  --Check C:\\SC", "C:\\SC"},
      {"--check", ""},
      {"--checked C:\\SC C:\\CALLER", std::nullopt},
      {"C:\\SC --check", std::nullopt},
      {"C:\\SC C:\\CALLER", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(CheckTail(row.raw), row.tail);
  }
}

}  // namespace
}  // namespace tally
