// Runs of the built program with the bulletin where sysops keep it: in the web folder, linked from
// the board's folder, and in a folder the board's user may not write to. The run counts the call
// and writes the whole bulletin there, leaving the link a link and no new file behind.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "binary/child_posix.h"
#include "binary/sample_board.h"
#include "daily/caller_record.h"
#include "support/reachable_folder_posix.h"
#include "support/temp_dir.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;
using test::Listing;

// A PCBoard home in `home` with one call logged, whose configuration names `bulletin`.
void MakeHome(const fs::path& home, const fs::path& bulletin) {
  WriteFile(home / "TALLYDAY.USR", "");
  std::string users = FitText("FIRST CALLER", 25) + FitText("From The User File", 24);
  users.resize(400, ' ');
  WriteFile(home / "USERS", users);
  WriteFile(home / "TALLYDAY.CFG",
            ConfigText(Board::Pcboard, bulletin.string(), (home / "USERS").string()));
  WriteFile(home / "CALLER", CallLines(Board::Pcboard, {.name = "FIRST CALLER"}, 1));
}

ChildEnd RunBoard(const fs::path& home, const ChildSetup& setup = {}) {
  return RunChild(TALLYDAY_BINARY, {home.string(), (home / "CALLER").string()}, setup);
}

void ExpectBulletinOfOneCaller(const ChildEnd& end, const fs::path& bulletin) {
  EXPECT_EQ(end.status, 0);
  EXPECT_NE(end.output.find("Done.  Exiting TallyDay..."), std::string::npos) << end.output;
  const std::string bytes = ReadFile(bulletin);
  EXPECT_TRUE(IsWholeBulletin(bytes, Board::Pcboard)) << bytes;
  EXPECT_EQ(BulletinRows(bytes), 1u);
  EXPECT_EQ(Listing(bulletin.parent_path()), std::vector<std::string>{"WHOTODAY"});
}

TEST(BulletinPathTest, ABulletinLinkedFromTheBoardsFolderIsWrittenWhereTheLinkPoints) {
  TempDir dir;
  const fs::path home = dir.path() / "board";
  const fs::path web = dir.path() / "web";
  fs::create_directories(home);
  fs::create_directories(web);
  WriteFile(web / "WHOTODAY", "yesterday's bulletin");
  fs::create_symlink("../web/WHOTODAY", home / "WHOTODAY");
  MakeHome(home, home / "WHOTODAY");

  const ChildEnd end = RunBoard(home);
  ExpectBulletinOfOneCaller(end, web / "WHOTODAY");
  ASSERT_TRUE(fs::is_symlink(home / "WHOTODAY"));
  EXPECT_EQ(fs::read_symlink(home / "WHOTODAY"), "../web/WHOTODAY");
  EXPECT_EQ(ReadDatabase(home / "TALLYDAY.DAT").size(), 1u);
}

// The board runs as its own user, which owns the bulletin but not the web folder it lies in.
TEST(BulletinPathTest, ABulletinInAFolderTheBoardsUserCannotWriteIsRewritten) {
  std::optional<User> user;
  fs::path parent = fs::temp_directory_path();
  if (geteuid() == 0) {
    user = Nobody();
    if (!user) GTEST_SKIP() << "no user nobody to run as";
    const std::optional<fs::path> reachable = TempParentFor(*user);
    if (!reachable) GTEST_SKIP() << NoFolderItCanReach();
    parent = *reachable;
  }
  TempDir dir(parent);
  const fs::path home = dir.path() / "board";
  const fs::path web = dir.path() / "web";
  fs::create_directories(home);
  fs::create_directories(web);
  WriteFile(web / "WHOTODAY", "yesterday's bulletin, longer than the line of today's");
  MakeHome(home, web / "WHOTODAY");
  ChildSetup setup;
  if (user) {
    setup.user = user->uid;
    setup.group = user->gid;
    ASSERT_EQ(chown((web / "WHOTODAY").c_str(), user->uid, user->gid), 0);
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(web, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(home, fs::perms::all);  // TALLYDAY.DAT and ERROR.LOG
  } else {
    fs::permissions(web, fs::perms::owner_read | fs::perms::owner_exec);
  }

  const ChildEnd end = RunBoard(home, setup);
  fs::permissions(web, fs::perms::owner_all, fs::perm_options::add);
  if (end.status == 126 || end.status == 127) GTEST_SKIP() << "cannot run the program as nobody";
  ExpectBulletinOfOneCaller(end, web / "WHOTODAY");
  EXPECT_FALSE(fs::exists(home / "ERROR.LOG")) << ReadFile(home / "ERROR.LOG");
}

}  // namespace
}  // namespace tally::test
