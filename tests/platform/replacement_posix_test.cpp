// A replacement of the bulletin at a path as boards set it up: a symbolic link to the file in the
// web folder (followed, and kept a link), a device or a FIFO (written through, never replaced), a
// folder the board's user may not write to (the file rewritten in place).

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "platform/files.h"
#include "support/reachable_folder_posix.h"
#include "support/run_fixture.h"
#include "support/step_in_child_posix.h"
#include "support/temp_dir.h"

namespace tally::platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using test::FailureCode;
using test::Listing;
using test::TempDir;

constexpr uid_t kNobody = 65534;

// Writes `bytes` as the new bulletin at `path` and commits it as a run does; whether it wrote the
// target itself.
bool Replace(Files& files, const std::string& path, std::string_view bytes) {
  auto replacement = files.OpenReplacement(path);
  replacement->Write(bytes);
  replacement->Flush();
  replacement->Commit();
  replacement->FlushFolder();
  return replacement->InPlace();
}

std::string LinkText(const fs::path& link) {
  return fs::is_symlink(link) ? fs::read_symlink(link).string() : "(no link)";
}

TEST(ReplacementTest, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
  struct Row {
    const char* what;
    // Each link's path and text, the bulletin's link first; the chain ends at web/WHOTODAY.
    std::vector<std::pair<std::string, std::string>> links;
    bool targetExists;
  };
  const Row rows[] = {
      {"absolute", {{"board/WHOTODAY", "@/web/WHOTODAY"}}, true},
      {"relative", {{"board/WHOTODAY", "../web/WHOTODAY"}}, true},
      // The second link's text is relative to its own folder, not to the first link's.
      {"chain",
       {{"board/WHOTODAY", "../other/deeper/LINK"}, {"other/deeper/LINK", "../../web/WHOTODAY"}},
       true},
      {"dangling", {{"board/WHOTODAY", "../web/WHOTODAY"}}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const fs::path web = dir.path() / "web";
    fs::create_directories(web);
    fs::create_directories(dir.path() / "board");
    fs::create_directories(dir.path() / "other/deeper");
    for (const auto& [link, text] : row.links) {
      fs::create_symlink(text[0] == '@' ? dir.path().string() + text.substr(1) : text,
                         dir.path() / link);
    }
    if (row.targetExists) {
      dir.Write("web/WHOTODAY", "the old bulletin, longer than the new one");
      fs::permissions(web / "WHOTODAY",
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    // Left by a killed run beside the target, where this run writes its own.
    dir.Write("web/WHOTODAY.4242-1.TMP", "half a bulletin");
    fs::last_write_time(web / "WHOTODAY.4242-1.TMP",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    const std::string linkBefore = LinkText(dir.path() / row.links[0].first);

    SystemFiles files;
    auto replacement = files.OpenReplacement(dir.File("BOARD/whotoday"));
    replacement->Write("new bulletin");
    EXPECT_EQ(Listing(dir.path() / "board"), std::vector<std::string>{"WHOTODAY"});
    replacement->Commit();
    replacement.reset();

    EXPECT_EQ(LinkText(dir.path() / row.links[0].first), linkBefore);
    EXPECT_EQ(dir.Read("web/WHOTODAY"), "new bulletin");
    EXPECT_EQ(Listing(web), std::vector<std::string>{"WHOTODAY"});
    if (row.targetExists) {
      EXPECT_EQ(fs::status(web / "WHOTODAY").permissions(),
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
  }
}

TEST(ReplacementTest, ALinkLoopAndAChainLongerThanTheSystemFollowsFail) {
  TempDir dir;
  dir.Write("WHOTODAY", "old bulletin");
  fs::create_symlink("SELF", dir.path() / "SELF");
  fs::create_symlink("LOOP.B", dir.path() / "LOOP.A");
  fs::create_symlink("LOOP.A", dir.path() / "LOOP.B");
  // CHAIN.1 -> CHAIN.2 -> ... -> CHAIN.41 -> WHOTODAY.
  for (int i = 1; i <= 41; ++i) {
    fs::create_symlink(i == 41 ? "WHOTODAY" : "CHAIN." + std::to_string(i + 1),
                       dir.path() / ("CHAIN." + std::to_string(i)));
  }
  const std::vector<std::string> before = Listing(dir.path());
  SystemFiles files;
  for (const char* name : {"SELF", "LOOP.A", "CHAIN.1"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(FailureCode([&] { Replace(files, dir.File(name), "new bulletin"); }), 0);
    EXPECT_EQ(Listing(dir.path()), before);
    EXPECT_TRUE(fs::is_symlink(dir.path() / name));
  }
  EXPECT_EQ(dir.Read("WHOTODAY"), "old bulletin");
  // Forty links are as many as the system follows itself.
  EXPECT_EQ(FailureCode([&] { Replace(files, dir.File("CHAIN.2"), "new bulletin"); }), 0);
  EXPECT_EQ(dir.Read("WHOTODAY"), "new bulletin");
  EXPECT_EQ(Listing(dir.path()), before);
}

TEST(ReplacementTest, RootFollowsNoLinkOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only a run as root refuses other users' links";
  struct Row {
    const char* what;
    const char* othersLink;  // the link of the chain that nobody owns
  };
  const Row rows[] = {{"the bulletin's link", "board/WHOTODAY"}, {"a later link", "web/LINK"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    fs::create_directories(dir.path() / "board");
    fs::create_directories(dir.path() / "web");
    dir.Write("etc/shadow", "not a bulletin");
    fs::create_symlink("../web/LINK", dir.path() / "board/WHOTODAY");
    fs::create_symlink("../etc/shadow", dir.path() / "web/LINK");
    ASSERT_EQ(lchown(dir.File(row.othersLink).c_str(), kNobody, kNobody), 0);

    SystemFiles files;
    EXPECT_EQ(FailureCode([&] { Replace(files, dir.File("board/WHOTODAY"), "new bulletin"); }),
              kPermissionDenied);
    EXPECT_EQ(dir.Read("etc/shadow"), "not a bulletin");
    EXPECT_EQ(LinkText(dir.path() / "board/WHOTODAY"), "../web/LINK");
    EXPECT_EQ(Listing(dir.path() / "etc"), std::vector<std::string>{"shadow"});
    EXPECT_EQ(Listing(dir.path() / "web"), std::vector<std::string>{"LINK"});
  }
}

TEST(ReplacementTest, ADeviceIsWrittenThroughAndNeverReplaced) {
  TempDir dir;
  const bool copies = mknod(dir.File("NULL").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  fs::create_symlink("/dev/null", dir.path() / "TO.DEV.NULL");
  if (copies) fs::create_symlink("NULL", dir.path() / "TO.NULL");
  const std::vector<std::string> before = Listing(dir.path());
  struct Row {
    std::string path;
    bool needsCopy;
  };
  const Row rows[] = {
      {"/dev/null", false},
      {dir.File("TO.DEV.NULL"), false},
      // A copy of /dev/null that a sysop made at the bulletin's path, and a link to it.
      {dir.File("NULL"), true},
      {dir.File("TO.NULL"), true},
  };
  SystemFiles files;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    if (row.needsCopy && !copies) continue;  // only root makes a device
    bool inPlace = false;
    EXPECT_EQ(FailureCode([&] { inPlace = Replace(files, row.path, std::string(100'000, 'b')); }),
              0);
    EXPECT_TRUE(inPlace);
    struct stat info;
    ASSERT_EQ(stat(row.path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(info.st_rdev, makedev(1, 3));
    EXPECT_EQ(Listing(dir.path()), before);
  }
  struct stat devNull;
  ASSERT_EQ(stat("/dev/null", &devNull), 0);
  EXPECT_TRUE(S_ISCHR(devNull.st_mode));
}

TEST(ReplacementTest, AFifoWithoutAReaderFailsAtOnce) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("WHOTODAY").c_str(), 0666), 0);
  const int code = test::FailureCodeInChild([&] {
    SystemFiles files;
    Replace(files, dir.File("WHOTODAY"), "new bulletin");
  });
  EXPECT_EQ(code, kDiskNotReady) << "-1: the child hung and was ended by its alarm";
  EXPECT_TRUE(fs::is_fifo(dir.path() / "WHOTODAY"));
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"WHOTODAY"});
}

TEST(ReplacementTest, AFifoWithAReaderGetsTheWholeBulletin) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("WHOTODAY").c_str(), 0666), 0);
  // The reader is there first; without a writer yet, its open must not wait.
  const int reader = open(dir.File("WHOTODAY").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
  // More than a pipe holds: the writer waits for the reader to take the rest.
  std::string bulletin;
  for (int i = 0; bulletin.size() < 200'000; ++i)
    bulletin += "caller " + std::to_string(i) + "\r\n";

  SystemFiles files;
  std::unique_ptr<Replacement> replacement;
  ASSERT_EQ(FailureCode([&] { replacement = files.OpenReplacement(dir.File("WHOTODAY")); }), 0);
  std::string received;
  std::thread reading([&] {
    char block[4096];
    ssize_t count;
    while ((count = read(reader, block, sizeof block)) > 0) {
      received.append(block, static_cast<std::size_t>(count));
    }
  });
  EXPECT_EQ(FailureCode([&] {
              replacement->Write(bulletin);
              replacement->Commit();
            }),
            0);
  replacement.reset();  // the reader sees the end
  reading.join();
  close(reader);
  EXPECT_EQ(received.size(), bulletin.size());
  EXPECT_TRUE(received == bulletin);
  EXPECT_TRUE(fs::is_fifo(dir.path() / "WHOTODAY"));
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"WHOTODAY"});
}

// /dev/stdout of a program whose output went to a file that was removed since: the link in /proc
// reads "/path/WHOTODAY (deleted)", which is no name of the file.
TEST(ReplacementTest, ALinkInProcToARemovedFileIsWrittenThrough) {
  TempDir dir;
  dir.Write("WHOTODAY", "the old bulletin, longer than the new one");
  const int held = open(dir.File("WHOTODAY").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  fs::remove(dir.path() / "WHOTODAY");
  SystemFiles files;
  EXPECT_EQ(
      FailureCode([&] { Replace(files, "/proc/self/fd/" + std::to_string(held), "new bulletin"); }),
      0);
  char bytes[64];
  const ssize_t count = pread(held, bytes, sizeof bytes, 0);
  close(held);
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(std::max<ssize_t>(count, 0))),
            "new bulletin");
  EXPECT_TRUE(Listing(dir.path()).empty());
}

TEST(ReplacementTest, ABulletinInAFolderItsUserCannotWriteIsRewrittenInPlace) {
  std::optional<test::User> user;
  fs::path parent = fs::temp_directory_path();
  if (geteuid() == 0) {
    user = test::Nobody();
    if (!user) GTEST_SKIP() << "no user nobody to run as";
    const std::optional<fs::path> reachable = test::TempParentFor(*user);
    if (!reachable) GTEST_SKIP() << test::NoFolderItCanReach();
    parent = *reachable;
  }
  struct Row {
    const char* what;
    bool fileWritable;
    bool written;        // false: opened, then given up before the first write
    bool heldByAnother;  // another run is rewriting it
    int code;
    bool replaced;
  };
  const Row rows[] = {
      {"a bulletin the user may write", true, true, false, 0, true},
      {"given up before the first write", true, false, false, 0, false},
      {"a bulletin the user may not write", false, true, false, kPermissionDenied, false},
      {"another run rewriting it", true, true, true, kPermissionDenied, false},
  };
  const std::string old = "the old bulletin, longer than the new one";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir(parent);
    const fs::path board = dir.path() / "board";
    dir.Write("board/WHOTODAY", old);
    const std::string bulletin = dir.File("board/WHOTODAY");
    if (user) {
      fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
      // The folder is root's and the user's only to read; the file is the user's, or root's.
      fs::permissions(board, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
      if (row.fileWritable) {
        ASSERT_EQ(chown(bulletin.c_str(), user->uid, user->gid), 0);
      }
    } else {
      fs::permissions(board, fs::perms::owner_read | fs::perms::owner_exec);
      if (!row.fileWritable) fs::permissions(bulletin, fs::perms::owner_read);
    }
    const int other = open(bulletin.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    if (row.heldByAnother) {
      ASSERT_EQ(flock(other, LOCK_EX), 0);
    }

    const int code = test::FailureCodeInChild(
        [&] {
          SystemFiles files(milliseconds(200));
          auto replacement = files.OpenReplacement(bulletin);
          if (!replacement->InPlace()) _exit(124);  // it says it writes a new file
          if (!row.written) return;
          replacement->Write("new bulletin");
          replacement->Flush();
          replacement->Commit();
          replacement->FlushFolder();
        },
        user);
    close(other);
    fs::permissions(board, fs::perms::owner_all);
    if (code == 126) GTEST_SKIP() << "cannot run as nobody here";
    EXPECT_EQ(code, row.code);
    EXPECT_EQ(dir.Read("board/WHOTODAY"), row.replaced ? "new bulletin" : old);
    EXPECT_EQ(Listing(board), std::vector<std::string>{"WHOTODAY"});
  }
}

}  // namespace
}  // namespace tally::platform
