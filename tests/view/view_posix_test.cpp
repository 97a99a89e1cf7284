// The built viewer writing with -o where a sysop points it: a link into the web folder, /dev/null,
// and /dev/stdout when standard output is a pipe. The link and the devices stay what they were.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "binary/child_posix.h"
#include "support/temp_dir.h"

namespace tally {
namespace {

namespace fs = std::filesystem;

const std::string kScreen = "@CLS@\r\n@0E@Hello @1F@<you>\r\n@PAUSE@\r\n";
const std::string kShown = "\nHello <you>\n[PAUSE]\n";

bool IsCharacterDevice(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

std::string LinkText(const fs::path& path) {
  return fs::is_symlink(path) ? fs::read_symlink(path).string() : "(not a link)";
}

TEST(ViewPosixTest, WritesThroughALinkAndIntoDevices) {
  test::TempDir dir;
  dir.Write("SCREEN.BBS", kScreen);
  dir.Write("web/who.txt", "yesterday's page, longer than today's");
  fs::create_symlink("web/who.txt", dir.path() / "who.txt");
  const auto view = [&](const std::string& output) {
    return test::RunChild(TALLYDAY_VIEW_BINARY, {"-o", output, dir.File("SCREEN.BBS")});
  };

  const test::ChildEnd toLink = view(dir.File("who.txt"));
  EXPECT_EQ(toLink.status, 0) << toLink.output;
  EXPECT_EQ(LinkText(dir.path() / "who.txt"), "web/who.txt");
  EXPECT_EQ(dir.Read("web/who.txt"), kShown);

  const test::ChildEnd toNull = view("/dev/null");
  EXPECT_EQ(toNull.status, 0) << toNull.output;
  EXPECT_EQ(toNull.output, "");
  EXPECT_TRUE(IsCharacterDevice("/dev/null"));

  // The child's standard output is a pipe, which /dev/stdout names through /proc.
  const test::ChildEnd toStdout = view("/dev/stdout");
  EXPECT_EQ(toStdout.status, 0);
  EXPECT_EQ(toStdout.output, kShown);
  EXPECT_EQ(LinkText("/dev/stdout"), "/proc/self/fd/1");
  EXPECT_EQ(fs::directory_iterator(dir.path() / "web")->path().filename(), "who.txt");
}

}  // namespace
}  // namespace tally
