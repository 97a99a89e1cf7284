// The built viewer writing with -o where a sysop points it: a link into the web folder, /dev/null,
// and /dev/stdout when standard output is a pipe. The link and the devices stay what they were.
// And reading what a sysop points it at: a pipe, a FIFO, a device.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "binary/child_posix.h"
#include "support/shell.h"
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

// `word` in single quotes for the shell (no test path holds one).
std::string Quoted(std::string_view word) {
  return "'" + std::string(word) + "'";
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

// What a sysop pipes in, as "-" or by the name of standard input, a FIFO that another program
// writes, and a device: each is read to its end and shown whole, bigger than any one read too.
TEST(ViewPosixTest, ReadsPipesFifosAndDevicesToTheirEnd) {
  test::TempDir dir;
  dir.Write("SCREEN.BBS", kScreen);
  std::string big = "@CLS@\r\n";
  std::string bigShown = "\n";
  for (int line = 0; line < 5000; ++line) {
    big += "@0E@Line " + std::to_string(line) + " of the long display file\r\n";
    bigShown += "Line " + std::to_string(line) + " of the long display file\n";
  }
  dir.Write("BIG.BBS", big);
  ASSERT_EQ(test::RunShellCommand("mkfifo " + Quoted(dir.File("fifo"))), 0);
  const std::string viewer = Quoted(TALLYDAY_VIEW_BINARY);
  const auto quoted = [&](std::string_view name) { return Quoted(dir.File(name)); };
  const struct {
    std::string what;
    std::string command;  // its standard output is compared
    std::string shown;
  } rows[] = {
      {"a pipe as -", "cat " + quoted("SCREEN.BBS") + " | " + viewer + " -", kShown},
      {"a pipe as /dev/stdin", "cat " + quoted("SCREEN.BBS") + " | " + viewer + " /dev/stdin",
       kShown},
      {"a long pipe", "cat " + quoted("BIG.BBS") + " | " + viewer + " -", bigShown},
      {"a file as /dev/stdin", viewer + " /dev/stdin < " + quoted("BIG.BBS"), bigShown},
      {"a FIFO",
       "(cat " + quoted("BIG.BBS") + " > " + quoted("fifo") + " &) && " + viewer + " " +
           quoted("fifo"),
       bigShown},
      {"a device", viewer + " /dev/null", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(
        test::RunShellCommand(row.command + " > " + quoted("out.txt") + " 2> " + quoted("err.txt")),
        0);
    EXPECT_EQ(dir.Read("out.txt"), row.shown);
    EXPECT_EQ(dir.Read("err.txt"), "");
  }
}

}  // namespace
}  // namespace tally
