// The current folder as the system gives it, which the check names beside every relative path:
// a path of any length, and none for a folder that has been removed. Each runs in a child, which
// may change its folder.

#include "platform/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/step_in_child_posix.h"
#include "support/temp_dir.h"

namespace tally::platform {
namespace {

namespace fs = std::filesystem;

TEST(PathsTest, TheCurrentFolderIsGivenWhateverItsLengthAndNoneWhenItIsGone) {
  test::TempDir dir;
  // Longer than a first guess of the length, and than twice that.
  fs::path deep = fs::canonical(dir.path());
  while (deep.string().size() <= 700) deep /= std::string(60, 'd');
  fs::create_directories(deep);
  const fs::path gone = dir.path() / "GONE";
  fs::create_directory(gone);
  const struct {
    const char* what;
    fs::path folder;
    bool removed;
    std::string expected;
  } rows[] = {
      {"a long path", deep, false, deep.string()},
      {"a folder removed", gone, true, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const auto current = test::ResultInChild([&] {
      if (chdir(row.folder.c_str()) != 0) return std::string("no chdir");
      if (row.removed) fs::remove(row.folder);
      return CurrentFolder();
    });
    EXPECT_EQ(current, row.expected);
  }
}

}  // namespace
}  // namespace tally::platform
