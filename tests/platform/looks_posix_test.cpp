// The looks that a check of a board's set-up makes in a run's place: each tells, making nothing,
// what the open or the replacement of a run then does at that path, for the user that runs it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/failure.h"
#include "platform/files.h"
#include "support/failure_code.h"
#include "support/step_in_child_posix.h"
#include "support/temp_dir.h"

namespace tally::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A user for whom permissions apply: this one, or nobody when the tests run as root.
std::optional<std::optional<test::User>> Unprivileged() {
  if (geteuid() != 0) return std::optional<test::User>();
  if (const auto nobody = test::Nobody()) return nobody;
  return std::nullopt;
}

std::string KindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::Missing: return "missing";
    case EntryKind::File: return "file";
    case EntryKind::Folder: return "folder";
    case EntryKind::Device: return "device";
  }
  return "?";
}

std::string WayName(ReplacementLook::Way way) {
  switch (way) {
    case ReplacementLook::Way::Beside: return "beside";
    case ReplacementLook::Way::InPlace: return "in place";
    case ReplacementLook::Way::Through: return "through";
  }
  return "?";
}

// Folders as boards have them: one the board's user may write, one only root may, and in each a
// file that user may write and one it may only read. Root owns everything.
class LooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto user = Unprivileged();
    if (!user) GTEST_SKIP() << "no user nobody to run as";
    user_ = *user;
    for (const char* folder : {"open", "closed"}) {
      fs::create_directory(dir_.path() / folder);
      test::WriteFile(dir_.path() / folder / "WRITABLE", "old");
      test::WriteFile(dir_.path() / folder / "READONLY", "old");
      fs::permissions(dir_.path() / folder / "WRITABLE", fs::perms(0666));
      fs::permissions(dir_.path() / folder / "READONLY", fs::perms(0444));
    }
    fs::create_directory(dir_.path() / "open" / "FOLDER");
    fs::permissions(dir_.path() / "open", fs::perms(0777));
    fs::permissions(dir_.path() / "closed", fs::perms(0555));
    ASSERT_EQ(mkfifo(dir_.File("open/FIFO").c_str(), 0666), 0);
    fs::permissions(dir_.path() / "open" / "FIFO", fs::perms(0666));
    fs::create_symlink("WRITABLE", dir_.path() / "open" / "LINK");
    // The test's own folder too is root's: made before the folders above, so that only they may
    // be written.
    fs::permissions(dir_.path(), fs::perms(0755));
  }
  std::string Path(const std::string& name) const {
    return name.starts_with("/") ? name : dir_.File(name);
  }

  TempDir dir_;
  std::optional<test::User> user_;
};

// A look at a path, then what an open for records (which creates a missing file), a cut and a
// write there do: they fail with the code the look told, or with none.
TEST_F(LooksTest, ALookTellsWhatAnOpenToWriteThenMeets) {
  const struct Row {
    std::string path;
    std::string look;  // the kind, and the code a write or a create would meet
  } rows[] = {
      {"open/NEW", "missing 0"},    {"closed/NEW", "missing 70"}, {"gone/NEW", "missing 76"},
      {"open/FOLDER", "folder 75"}, {"open/WRITABLE", "file 0"},  {"closed/WRITABLE", "file 0"},
      {"open/READONLY", "file 70"}, {"open/LINK", "file 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const std::string path = Path(row.path);
    const auto before = test::Snapshot(dir_.path());
    const auto result = test::ResultInChild(
        [&] {
          SystemFiles files;
          const Entry entry = files.Look(path);
          std::string text = KindName(entry.kind) + " " + std::to_string(entry.writeCode);
          if (test::Snapshot(dir_.path()) != before) text += ", changed the folder";
          // As a day change writes the database: cut, then written.
          const int written = test::FailureCode([&] {
            const auto file = files.Open(path, OpenMode::Records);
            file->Truncate(0);
            file->WriteAt(0, "new");
          });
          return text + " | the write: " + std::to_string(written);
        },
        user_);
    ASSERT_TRUE(result.has_value()) << "the child could not run as the board's user";
    const std::string look = result->substr(0, result->find(" | "));
    EXPECT_EQ(look, row.look);
    EXPECT_EQ(result->substr(result->find(" | ")),
              " | the write: " + row.look.substr(row.look.find(' ') + 1));
  }
}

// A look at a replacement, then the replacement itself: it takes the way the look told and fails
// with the code it told (a FIFO that nobody reads fails at once, as the look warns).
TEST_F(LooksTest, ALookAtAReplacementTellsWhatTheReplacementThenDoes) {
  const struct Row {
    std::string path;
    std::string look;  // the way, whether the target exists, the code, and a link or a FIFO
    int replaced;      // what the replacement fails with
  } rows[] = {
      {"open/NEW", "beside, new, 0", 0},
      {"open/WRITABLE", "beside, there, 0", 0},
      {"closed/WRITABLE", "in place, there, 0", 0},
      {"closed/READONLY", "beside, there, 70", kPermissionDenied},
      {"closed/NEW", "beside, new, 70", kPermissionDenied},
      {"gone/NEW", "beside, new, 76", kPathNotFound},
      {"open/FOLDER", "beside, new, 75", kPathFileAccessError},
      {"open/LINK", "beside, there, 0, a link to open/WRITABLE", 0},
      {"open/FIFO", "through, there, 0, a FIFO", kDiskNotReady},
      {"/dev/null", "through, there, 0", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const std::string path = Path(row.path);
    const auto before = test::Snapshot(dir_.path());
    const auto result = test::ResultInChild(
        [&] {
          SystemFiles files;
          const ReplacementLook look = files.LookAtReplacement(path);
          std::string text = WayName(look.way) + (look.exists ? ", there, " : ", new, ") +
                             std::to_string(look.code);
          if (look.link) text += ", a link to " + fs::relative(look.target, dir_.path()).string();
          if (look.fifo) text += ", a FIFO";
          if (test::Snapshot(dir_.path()) != before) text += ", changed the folder";
          bool inPlace = false;
          const int replaced = test::FailureCode([&] {
            auto replacement = files.OpenReplacement(path);
            inPlace = replacement->InPlace();
            replacement->Write("new");
            replacement->Commit();
          });
          return text + " | " + std::to_string(replaced) + (inPlace ? " in place" : "");
        },
        user_);
    ASSERT_TRUE(result.has_value()) << "the child could not run as the board's user";
    EXPECT_EQ(result->substr(0, result->find(" | ")), row.look);
    const bool inPlace = row.look.starts_with("in place") || row.look.starts_with("through");
    EXPECT_EQ(
        result->substr(result->find(" | ")),
        " | " + std::to_string(row.replaced) + (inPlace && row.replaced == 0 ? " in place" : ""));
  }
}

}  // namespace
}  // namespace tally::platform
