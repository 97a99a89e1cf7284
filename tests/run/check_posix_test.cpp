// The check of a board run as the board's user, for whom permissions apply (nobody, when the
// tests run as root), beside a real run as that user: the check fails exactly where the run does.

#include "run/check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "daily/caller_record.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/plain_screen.h"
#include "run/run.h"
#include "support/board_files.h"
#include "support/fixed_clock.h"
#include "support/screen_model.h"
#include "support/step_in_child_posix.h"
#include "support/temp_dir.h"

namespace tally {
namespace {

namespace fs = std::filesystem;
using test::Board;

// Each row damages a good board in one way, then the same command line goes first to the check and
// then to a real run, each in its own child process. The check's finding, its exit status and the
// run's error code must all match the row.
TEST(CheckAsTheBoardsUserTest, TheCheckFailsWhereARunOfThatUserFails) {
  // Stays empty unless the tests run as root. Root passes over file permissions, so as root
  // nothing here would be refused, and the children have to become another user.
  std::optional<test::User> user;
  if (geteuid() == 0) {
    user = test::Nobody();
    if (!user) GTEST_SKIP() << "no user nobody to run as";
  }
  const struct Row {
    std::string what;
    // Called after the folder has been opened to everyone, so a row only takes rights away or
    // opens single files.
    std::function<void(const test::TempDir&)> setUp;  // on a board whose files root owns
    // The path goes in before the first colon and in place of the $, so "error   : a run" becomes
    // "error   <path>: a run". A text can hold one $ at most.
    std::string line;  // the finding, in full, after the level and the path
    std::string name;  // the file it names
    int checked;       // the check's exit status
    int run;           // the run's error code
  } rows[] = {
      {"a history the board's user may not write",
       [](const test::TempDir& dir) {
         dir.Write("TALLYDAY.HST", "");
         // Opens the database to all, which leaves the history as the one file that refuses the
         // write.
         fs::permissions(dir.path() / "TALLYDAY.DAT", fs::perms(0666));
       },
       "warning : this user may not write it (error 70): each finished day waits in TALLYDAY.HSP "
       "instead; give it to the user the board runs as",
       "TALLYDAY.HST", kCheckPassed, 0},
      {"neither the history nor the home folder",
       [](const test::TempDir& dir) {
         dir.Write("TALLYDAY.HST", "");
         fs::permissions(dir.path() / "TALLYDAY.DAT", fs::perms(0666));
         // Takes back the write permission on the folder, without which no new file, and so no
         // TALLYDAY.HSP, can be made in it.
         fs::permissions(dir.path(), fs::perms(0755));
       },
       "error   : the finished day waits here, since the history cannot take it, and the run of "
       "the day's first call fails with error 70 (Permission Denied:  $): let the user that runs "
       "the program use it",
       "TALLYDAY.HSP", kCheckFailed, platform::kPermissionDenied},
      {"a database the board's user may not write",
       [](const test::TempDir& dir) {
         // Others may still read the database, so it is the write that fails.
         fs::permissions(dir.path() / "TALLYDAY.DAT", fs::perms(0644));
       },
       "error   : this user may not write it: a run that counts a call fails with error 70 "
       "(Permission Denied:  $): let the user that runs the program use it",
       "TALLYDAY.DAT", kCheckFailed, platform::kPermissionDenied},
      {"positions the board's user may not read",
       [](const test::TempDir& dir) {
         dir.Write("TALLYDAY.POS", "TallyDay positions 1\r\n");
         // Readable by its owner alone, while the database below is opened so that it is not what
         // refuses.
         fs::permissions(dir.path() / "TALLYDAY.POS", fs::perms(0600));
         fs::permissions(dir.path() / "TALLYDAY.DAT", fs::perms(0666));
       },
       "error   : a run fails with error 70 (Permission Denied:  $): let the user that runs the "
       "program use it",
       "TALLYDAY.POS", kCheckFailed, platform::kPermissionDenied},
      {"a user file missing from a folder the board's user may not write",
       [](const test::TempDir& dir) {
         std::string config = dir.Read("TALLYDAY.CFG");
         // Points the configuration's user file into SHUT, where no such file is made.
         config.replace(config.find(dir.File("USERS")), dir.File("USERS").size(),
                        dir.File("SHUT/USERS"));
         dir.Write("TALLYDAY.CFG", config);
         fs::create_directory(dir.path() / "SHUT");
         // Nobody but root can add a file to a folder of mode 0555.
         fs::permissions(dir.path() / "SHUT", fs::perms(0555));
       },
       "error   : not found, and a run cannot make it: a run fails with error 70 (Permission "
       "Denied:  $): let the user that runs the program use it (line 4 of TALLYDAY.CFG)",
       "SHUT/USERS", kCheckFailed, platform::kPermissionDenied},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test::TempDir dir;
    test::WriteBoard(dir, Board::Pcboard);
    // Yesterday's callers: the run's call is the day's first, and the finished day goes to the
    // history.
    dir.Write("TALLYDAY.DAT", EncodeCallerRecord(DateHeader({2026, 12, 21, 20, 0, 0})) +
                                  EncodeCallerRecord({.name = "MARY ROE", .calls = 1}));
    // Has to come before setUp: the second row narrows the folder to 0755, and this would undo it.
    fs::permissions(dir.path(), fs::perms(0777));
    row.setUp(dir);
    const std::string tail = test::BoardTail(dir, Board::Pcboard);
    // Compared right after the check and before the run, because the run is free to change the
    // folder.
    const auto before = test::Snapshot(dir.path());

    // The child hands back one string: the status on its first line, then what the check printed.
    const auto checked = test::ResultInChild(
        [&] {
          test::FixedClock clock(test::Dec22());
          std::ostringstream out;
          std::ostringstream err;
          platform::PlainScreen screen(out, err);
          platform::SystemFiles files;
          Platform platform{clock, screen, files};
          const int status = RunCheck(tail, platform);
          return std::to_string(status) + "\n" + out.str();
        },
        user);
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(test::Snapshot(dir.path()), before);
    // With FailureExit::ErrorCode the run's result is the error code itself, 70 in the rows that
    // fail and 0 in the first.
    const auto ran = test::ResultInChild(
        [&] {
          test::FixedClock clock(test::Dec22());
          test::ScreenModel screen;
          platform::SystemFiles files;
          Platform platform{clock, screen, files, FailureExit::ErrorCode};
          return std::to_string(tally::Run(tail, platform));
        },
        user);
    ASSERT_TRUE(ran.has_value());

    const std::string path = dir.File(row.name);
    std::string line = row.line;
    line.insert(line.find(':'), path);
    // The first row has no $, as its finding names the path once.
    if (line.find('$') != std::string::npos) line.replace(line.find('$'), 1, path);
    // The newlines on both sides ask for a whole line. The status line in front gives even the
    // first printed line a newline before it.
    EXPECT_NE(checked->find("\n" + line + "\n"), std::string::npos) << *checked;
    EXPECT_EQ(checked->substr(0, checked->find('\n')), std::to_string(row.checked)) << *checked;
    EXPECT_EQ(*ran, std::to_string(row.run));
  }
}

}  // namespace
}  // namespace tally
