// The real files where a run can be cut short: a write that a full disk stops part way leaves the
// file as it was, and the replacements of a bulletin that killed runs left behind are removed by
// the next replacement once nobody owns them, and only those.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/failure_code.h"
#include "support/open_as.h"
#include "support/temp_dir.h"

namespace tally {
namespace {

namespace fs = std::filesystem;
using test::FailureCode;

// Lowers this process's file-size limit for the life of the object. The process is prepared as
// the program's main prepares it, so a write past the limit fails instead of ending the tests.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    platform::PrepareProcess();
    getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit lower{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

TEST(FilesFaultsTest, AWriteThatAFullDiskStopsPartWayLeavesTheFileAsItWas) {
  test::TempDir dir;
  platform::SystemFiles files;
  const std::string before(130, 'r');
  dir.Write("TALLYDAY.DAT", before);
  for (const rlim_t room : {0, 1, 30, 64}) {
    SCOPED_TRACE(room);
    auto file = files.Open(dir.File("TALLYDAY.DAT"), platform::OpenMode::Records);
    {
      const FileSizeLimit limit(before.size() + room);
      EXPECT_EQ(FailureCode([&] { file->WriteAt(130, std::string(65, 'n')); }),
                platform::kDiskFull);
    }
    EXPECT_EQ(dir.Read("TALLYDAY.DAT"), before);
  }
  // A write inside the file needs no room.
  auto file = files.Open(dir.File("TALLYDAY.DAT"), platform::OpenMode::Records);
  const FileSizeLimit limit(before.size());
  file->WriteAt(65, std::string(65, 'n'));
  EXPECT_EQ(dir.Read("TALLYDAY.DAT"), std::string(65, 'r') + std::string(65, 'n'));
}

TEST(FilesFaultsTest, AReplacementRemovesOnlyOldUnownedReplacementsOfItsTarget) {
  test::TempDir dir;
  const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const auto write = [&](const std::string& name, bool old) {
    dir.Write(name, "half a bulletin");
    if (old) fs::last_write_time(dir.path() / name, anHourAgo);
  };
  write("WHOTODAY.BBS.4242-1.TMP", true);   // a killed run's
  write("WHOTODAY.BBS.4243-7.TMP", false);  // a run that may still be writing
  write("WHOTODAY.BBS.4244-2.TMP", true);   // locked below: its run is alive
  write("WHOTODAY.BBS.X-2.TMP", true);      // not a name a run gives
  write("WHOTODAY.BBS.4245-2.TMP.OLD", true);
  write("OTHER.BBS.4246-1.TMP", true);  // another target's
  const int owner = open(dir.File("WHOTODAY.BBS.4244-2.TMP").c_str(), O_RDONLY);
  ASSERT_GE(owner, 0);
  ASSERT_EQ(flock(owner, LOCK_EX), 0);

  platform::SystemFiles files;
  auto replacement = files.OpenReplacement(dir.File("WHOTODAY.BBS"));
  replacement->Write("new");
  replacement->Commit();
  close(owner);

  EXPECT_FALSE(dir.Exists("WHOTODAY.BBS.4242-1.TMP"));
  for (const char* kept :
       {"WHOTODAY.BBS.4243-7.TMP", "WHOTODAY.BBS.4244-2.TMP", "WHOTODAY.BBS.X-2.TMP",
        "WHOTODAY.BBS.4245-2.TMP.OLD", "OTHER.BBS.4246-1.TMP"}) {
    EXPECT_TRUE(dir.Exists(kept)) << kept;
  }
  EXPECT_EQ(dir.Read("WHOTODAY.BBS"), "new");
}

TEST(FilesFaultsTest, AReplacementBeingWrittenIsLockedAgainstOtherRuns) {
  test::TempDir dir;
  platform::SystemFiles files;
  auto replacement = files.OpenReplacement(dir.File("WHOTODAY"));
  std::string temporary;
  for (const auto& entry : fs::directory_iterator(dir.path())) temporary = entry.path().string();
  ASSERT_FALSE(temporary.empty());
  const int other = open(temporary.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

// Neither is a file a run could use: an empty path names none in any mode, and a loop of links
// is no missing file nor a bad name.
TEST(FilesFaultsTest, AnEmptyPathIsNotFoundAndALoopOfLinksIsAnAccessError) {
  test::TempDir dir;
  fs::create_symlink(dir.File("B"), dir.File("A"));
  fs::create_symlink(dir.File("A"), dir.File("B"));
  platform::SystemFiles files;
  for (const test::Opening opening :
       {test::Opening(platform::OpenMode::ReadShared), test::Opening(platform::OpenMode::Records),
        test::Opening(platform::OpenMode::Append), test::Opening(test::kReplacement)}) {
    SCOPED_TRACE(test::OpeningName(opening));
    EXPECT_EQ(FailureCode([&] { test::OpenAs(files, "", opening); }), platform::kFileNotFound);
    EXPECT_EQ(FailureCode([&] { test::OpenAs(files, dir.File("A"), opening); }),
              platform::kPathFileAccessError);
  }
}

}  // namespace
}  // namespace tally
