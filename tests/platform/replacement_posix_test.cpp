// A replacement of the bulletin at a path as boards set it up: a symbolic link to the file in the
// web folder, followed and kept a link.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/files.h"
#include "support/run_fixture.h"
#include "support/temp_dir.h"

namespace tally::platform {
namespace {

namespace fs = std::filesystem;
using test::FailureCode;
using test::TempDir;

constexpr uid_t kNobody = 65534;

// Writes `bytes` as the new bulletin at `path` and commits it.
void Replace(Files& files, const std::string& path, std::string_view bytes) {
  auto replacement = files.Open(path, OpenMode::Replacement);
  replacement->WriteAt(0, bytes);
  replacement->CommitReplacement();
}

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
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
    auto replacement = files.Open(dir.File("BOARD/whotoday"), OpenMode::Replacement);
    replacement->WriteAt(0, "new bulletin");
    EXPECT_EQ(Listing(dir.path() / "board"), std::vector<std::string>{"WHOTODAY"});
    replacement->CommitReplacement();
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

}  // namespace
}  // namespace tally::platform
