/*
 * Runs the ordinary operations of SystemFiles on a real temporary folder and checks the bytes,
 * names and permissions that are then on the disk. Each test gets its own folder and its own
 * SystemFiles from the fixture, so no test sees another's files, but inside a test the steps build
 * on one another. Failures are compared as codes, where 0 means that the step did not fail. An
 * open file or replacement lets go of what it holds when its pointer is reset or goes out of
 * scope, so the lifetimes of these objects are part of what is tested. Where a check rests on
 * permissions, the test first probes whether they bind this user at all.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "support/failure_code.h"
#include "support/open_as.h"
#include "support/temp_dir.h"

namespace tally::platform {
namespace {

namespace fs = std::filesystem;
using test::FailureCode;
using test::Listing;
using test::TempDir;

// The buffer takes its length from Size(), then shrinks to the count ReadAt returned. A short read
// therefore shows up as a shorter string in the comparison, not as a tail of NUL bytes.
std::string ReadAll(File& file) {
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

// True when permissions do not keep this process out (root), so refusals cannot be shown.
bool WritesPastReadOnly(const TempDir& dir) {
  dir.Write("probe", "");
  fs::permissions(dir.path() / "probe", fs::perms::owner_read);
  // Opening for append changes nothing in the probe, and fails for a user whom the missing write
  // permission stops. The stream is a temporary, closed again before the probe is removed.
  const bool writable = std::ofstream(dir.path() / "probe", std::ios::app).is_open();
  fs::remove(dir.path() / "probe");
  return writable;
}

// googletest builds a new fixture object for each test. files_ is declared after dir_ and so is
// destroyed before it, while the folder is still there.
class FilesTest : public ::testing::Test {
 protected:
  TempDir dir_;
  SystemFiles files_{std::chrono::milliseconds(200)};
};

TEST_F(FilesTest, ReadSharedReadsAnExistingFileAndCreatesNone) {
  dir_.Write("CALLER", "abcdef");
  auto file = files_.Open(dir_.File("CALLER"), OpenMode::ReadShared);
  EXPECT_EQ(file->Size(), 6);
  char bytes[16];
  // A read that reaches past the end is cut, not refused: from offset 2 of 6 bytes, a request for
  // 16 gives 4. A read that starts at the end, offset 6, gives 0 and is no failure either.
  ASSERT_EQ(file->ReadAt(2, bytes, sizeof bytes), 4u);
  EXPECT_EQ(std::string(bytes, 4), "cdef");
  EXPECT_EQ(file->ReadAt(6, bytes, sizeof bytes), 0u);
  EXPECT_EQ(FailureCode([&] { file->WriteAt(0, "x"); }), kPermissionDenied);
  EXPECT_EQ(dir_.Read("CALLER"), "abcdef");

  EXPECT_EQ(FailureCode([&] { files_.Open(dir_.File("MISSING"), OpenMode::ReadShared); }),
            kFileNotFound);
  EXPECT_FALSE(dir_.Exists("MISSING"));
}

TEST_F(FilesTest, RecordsCreatesAMissingFileAndWritesInPlace) {
  auto file = files_.Open(dir_.File("TALLYDAY.DAT"), OpenMode::Records);
  EXPECT_EQ(file->Size(), 0);
  file->WriteAt(0, "hello");
  // The file holds 5 bytes here, so a write at offset 10 leaves a gap at 5 to 9 that reads as
  // zeros. The next write goes back and changes only offsets 1 and 2, which makes "hELlo", five
  // zeros and "x": 11 bytes. The expected string gives that length itself, since a plain literal
  // would end at its first zero.
  file->WriteAt(10, "x");
  file->WriteAt(1, "EL");
  file->Flush();
  EXPECT_EQ(dir_.Read("TALLYDAY.DAT"), std::string("hELlo\0\0\0\0\0x", 11));

  // Shared: a second open sees the bytes and may write too.
  auto other = files_.Open(dir_.File("TALLYDAY.DAT"), OpenMode::Records);
  other->WriteAt(11, "yz");
  EXPECT_EQ(ReadAll(*file), std::string("hELlo\0\0\0\0\0xyz", 13));

  // The cut is made through one open and looked at through the other, so other may not answer from
  // the 13 bytes the file had after its own write.
  file->Truncate(3);
  EXPECT_EQ(other->Size(), 3);
  EXPECT_EQ(ReadAll(*other), "hEL");
}

TEST_F(FilesTest, MapGivesTheWholeFileOrNothingForAnEmptyOne) {
  std::string users;
  // The records are 401 to 404 bytes long, 1,210,890 in all, which is no multiple of a 4096-byte
  // page: the last page holds only 2570 of them. A view rounded up to whole pages would fail the
  // comparison.
  for (int i = 0; i < 3000; ++i) users += "USER " + std::to_string(i) + std::string(395, ' ');
  dir_.Write("EMPTY", "");
  for (const OpenMode mode : {OpenMode::ReadShared, OpenMode::Records}) {
    SCOPED_TRACE(test::ModeName(mode));
    // Written anew for each mode, because the pass before left "more" at the file's end.
    dir_.Write("USERS", users);
    auto file = files_.Open(dir_.File("USERS"), mode);
    const auto view = file->Map();
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(*view, users);
    // The same view again, as far as the file reached at the first call.
    auto writer = files_.Open(dir_.File("USERS"), OpenMode::Append);
    writer->Append("more");
    const auto again = file->Map();
    ASSERT_TRUE(again.has_value());
    // Equal addresses show that the second call gives the first mapping back and makes no new one.
    // Views handed out earlier thus stay good while the file is open, and the 4 appended bytes are
    // not part of them.
    EXPECT_EQ(again->data(), view->data());
    EXPECT_EQ(again->size(), users.size());

    // An empty file maps to nothing: the reader takes ReadAt.
    auto empty = files_.Open(dir_.File("EMPTY"), mode);
    // The system refuses a mapping of length 0, so an empty file has to be told apart from a view;
    // the caller gets no value, not an empty view.
    EXPECT_EQ(empty->Map(), std::nullopt);
    char byte;
    EXPECT_EQ(empty->ReadAt(0, &byte, 1), 0u);
  }
}

TEST_F(FilesTest, RecordsFallsBackToWriteAloneThenToReadAlone) {
  if (WritesPastReadOnly(dir_)) GTEST_SKIP() << "permissions do not apply to this user";
  dir_.Write("WRITEONLY.DAT", "abc");
  fs::permissions(dir_.path() / "WRITEONLY.DAT", fs::perms::owner_write);
  dir_.Write("READONLY.DAT", "abc");
  fs::permissions(dir_.path() / "READONLY.DAT", fs::perms::owner_read);

  auto writeOnly = files_.Open(dir_.File("WRITEONLY.DAT"), OpenMode::Records);
  writeOnly->WriteAt(3, "d");
  char byte;
  EXPECT_EQ(FailureCode([&] { writeOnly->ReadAt(0, &byte, 1); }), kPathFileAccessError);
  // Nothing to map through an open that may not read.
  EXPECT_EQ(writeOnly->Map(), std::nullopt);

  auto readOnly = files_.Open(dir_.File("READONLY.DAT"), OpenMode::Records);
  EXPECT_EQ(ReadAll(*readOnly), "abc");
  EXPECT_EQ(readOnly->Map(), "abc");
  EXPECT_EQ(FailureCode([&] { readOnly->WriteAt(0, "x"); }), kPathFileAccessError);

  // The test reads the file back itself, which the write-only permission would prevent.
  fs::permissions(dir_.path() / "WRITEONLY.DAT", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(dir_.Read("WRITEONLY.DAT"), "abcd");
}

TEST_F(FilesTest, RecordsInAFolderThatRefusesCreationIsPermissionDenied) {
  if (WritesPastReadOnly(dir_)) GTEST_SKIP() << "permissions do not apply to this user";
  dir_.Write("LOCKED/KEEP", "");
  // Read and search permission without write: names in the folder can be looked up, but none can
  // be added. The failure thus comes from the creation and not from the search for the file.
  fs::permissions(dir_.path() / "LOCKED", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(FailureCode([&] { files_.Open(dir_.File("LOCKED/NEW.DAT"), OpenMode::Records); }),
            kPermissionDenied);
  // Removing KEEP takes write permission on its folder, so the permissions are given back before
  // the test ends.
  fs::permissions(dir_.path() / "LOCKED", fs::perms::owner_all);
}

TEST_F(FilesTest, ExistingRecordsOpensOnlyAFileThatIsThere) {
  // A missing file is an expected answer in this mode and comes back as a null pointer, not as a
  // failure, so callers must test the pointer before they use it. A missing folder still fails, as
  // the table of missing paths further down shows.
  EXPECT_EQ(files_.Open(dir_.File("TALLYDAY.HST"), OpenMode::ExistingRecords), nullptr);
  EXPECT_FALSE(dir_.Exists("TALLYDAY.HST"));

  dir_.Write("tallyday.hst", "abc");
  auto file = files_.Open(dir_.File("TALLYDAY.HST"), OpenMode::ExistingRecords);
  ASSERT_NE(file, nullptr);
  file->WriteAt(3, "d");
  EXPECT_EQ(ReadAll(*file), "abcd");
  // One name in the folder, in its old spelling, proves that the open found the lower-case file
  // and did not make a second one beside it.
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"tallyday.hst"});

  // A file the user may only read is read, as a report run by another user does.
  if (WritesPastReadOnly(dir_)) return;
  fs::permissions(dir_.path() / "tallyday.hst", fs::perms::owner_read);
  auto readOnly = files_.Open(dir_.File("tallyday.hst"), OpenMode::ExistingRecords);
  ASSERT_NE(readOnly, nullptr);
  EXPECT_EQ(ReadAll(*readOnly), "abcd");
  EXPECT_EQ(FailureCode([&] { readOnly->WriteAt(0, "x"); }), kPermissionDenied);
}

TEST_F(FilesTest, AppendCreatesTheFileAndAddsAtItsEnd) {
  files_.Open(dir_.File("ERROR.LOG"), OpenMode::Append)->Append("one\r\n");
  auto first = files_.Open(dir_.File("ERROR.LOG"), OpenMode::Append);
  auto second = files_.Open(dir_.File("ERROR.LOG"), OpenMode::Append);
  second->Append("two\r\n");
  // Both opens were made when the file had 5 bytes, and second has since brought it to 10. The
  // bytes must go to the end as it is now; written at the end that first saw, they would cover
  // "two".
  first->Append("three\r\n");
  EXPECT_EQ(dir_.Read("ERROR.LOG"), "one\r\ntwo\r\nthree\r\n");
}

// The open finds the file's size already; a change made through the file before anything asks for
// the size must not leave the open's size to be told.
TEST_F(FilesTest, TheSizeAfterAChangeIsTheChangedFiles) {
  const struct {
    const char* what;
    OpenMode mode;
    std::function<void(File&)> change;
    std::int64_t size;
  } rows[] = {
      {"a record written past the end", OpenMode::Records,
       [](File& file) { file.WriteAt(3, "de"); }, 5},
      {"a record appended", OpenMode::Append, [](File& file) { file.Append("de"); }, 5},
      {"the file cut", OpenMode::Records, [](File& file) { file.Truncate(1); }, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Puts the file back to 3 bytes for each row: two bytes more give 5 in the first two rows, and
    // the cut leaves 1 in the last.
    dir_.Write("TALLYDAY.HST", "abc");
    auto file = files_.Open(dir_.File("TALLYDAY.HST"), row.mode);
    row.change(*file);
    EXPECT_EQ(file->Size(), row.size);
  }
}

// The run makes a new file's name durable by flushing its folder, so an open must tell whether it
// made the file.
TEST_F(FilesTest, AnOpenTellsWhetherItMadeTheFile) {
  dir_.Write("CALLER", "");
  // The link's target does not exist, so an open that creates through the link makes GONE.DAT.
  fs::create_symlink("GONE.DAT", dir_.path() / "LINK.DAT");
  struct Row {
    const char* path;
    OpenMode mode;
    bool created;
  };
  // The order of the rows matters, since they share one folder: the first open of TALLYDAY.DAT and
  // of ERROR.LOG makes the file that the later rows then find, one of them by its lower-case name.
  const Row rows[] = {
      {"TALLYDAY.DAT", OpenMode::Records, true},
      {"TALLYDAY.DAT", OpenMode::Records, false},
      {"tallyday.dat", OpenMode::Records, false},
      {"ERROR.LOG", OpenMode::Append, true},
      {"ERROR.LOG", OpenMode::Append, false},
      {"CALLER", OpenMode::ReadShared, false},
      // Made through the link, where the link's own name was there already.
      {"LINK.DAT", OpenMode::Records, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(files_.Open(dir_.File(row.path), row.mode)->Created(), row.created);
  }
  // The file was really made, although Created() said false for the link.
  EXPECT_TRUE(dir_.Exists("GONE.DAT"));
}

TEST_F(FilesTest, FlushingAFolderThatIsNotThereIsNoFailure) {
  dir_.Write("Board/WHOTODAY", "");
  // In turn: the folder itself, one by its exact name, the same in another case, a missing one, a
  // plain file in a folder's place, and an empty path. None of them may fail the run.
  for (const std::string& folder :
       {dir_.path().string(), dir_.File("Board"), dir_.File("BOARD"), dir_.File("GONE"),
        dir_.File("Board/WHOTODAY"), std::string()}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(FailureCode([&] { files_.FlushFolder(folder); }), 0);
  }
}

TEST_F(FilesTest, AWriteToAFullDiskIsDiskFull) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // On Linux /dev/full opens normally and refuses each write with ENOSPC, so the code comes from
  // the write itself. Appends and writes at an offset are both tried.
  EXPECT_EQ(FailureCode([&] { files_.Open("/dev/full", OpenMode::Append)->Append("record"); }),
            kDiskFull);
  EXPECT_EQ(FailureCode([&] { files_.Open("/dev/full", OpenMode::Records)->WriteAt(0, "record"); }),
            kDiskFull);
}

TEST_F(FilesTest, FindsFileAndFolderNamesWithoutRegardToCase) {
  dir_.Write("caller/Log.Txt", "mixed");
  dir_.Write("caller/EXACT", "upper");
  dir_.Write("caller/exact", "lower");
  dir_.Write("caller/\x84x", "umlaut");
  dir_.Write("caller/az", "ends");
  dir_.Write("caller/`{", "signs");
  struct Row {
    std::string path;
    std::string expected;  // the content, or empty when the open fails with 53
  };
  // An exact name wins over any other match, so "exact" finds the lower-case file. "Exact" matches
  // two names and gets EXACT, as 'E' (0x45) sorts before 'e' (0x65). The signs @ and [ differ from
  // ` and { by 0x20, just as capitals differ from small letters, so a fold that did not check the
  // range A to Z would wrongly match them.
  const Row rows[] = {
      {"CALLER\\LOG.TXT", "mixed"}, {"Caller/log.txt", "mixed"}, {"CALLER\\EXACT", "upper"},
      {"CALLER\\exact", "lower"},   {"CALLER\\Exact", "upper"},  // of two matches the smaller name
      {"CALLER\\\x8EX", ""},                                     // only the ASCII letters fold
      {"CALLER\\AZ", "ends"},       {"CALLER\\@[", ""},  // the signs beside A and Z are no letters
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const std::string path = dir_.File(row.path);
    if (row.expected.empty()) {
      EXPECT_EQ(FailureCode([&] { files_.Open(path, OpenMode::ReadShared); }), kFileNotFound);
    } else {
      EXPECT_EQ(ReadAll(*files_.Open(path, OpenMode::ReadShared)), row.expected);
    }
  }

  // A name not found is created as written, inside the folder that was found.
  files_.Open(dir_.File("CALLER\\NEW.DAT"), OpenMode::Records)->WriteAt(0, "new");
  EXPECT_EQ(dir_.Read("caller/NEW.DAT"), "new");
  // No second folder named CALLER was made, and no file with a backslash in its name.
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"caller"});
}

TEST_F(FilesTest, CommittedReplacementTakesTheTargetsNameAndMode) {
  dir_.Write("BULLETIN.TXT", "old bulletin");
  fs::permissions(dir_.path() / "BULLETIN.TXT",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  auto replacement = files_.OpenReplacement(dir_.File("bulletin.txt"));
  replacement->Write("new");
  replacement->Write(" text");
  EXPECT_EQ(dir_.Read("BULLETIN.TXT"), "old bulletin");
  EXPECT_EQ(Listing(dir_.path()).size(), 2u) << "the new file is written beside the target";

  EXPECT_FALSE(replacement->InPlace());
  replacement->Flush();
  EXPECT_EQ(dir_.Read("BULLETIN.TXT"), "old bulletin") << "a flush renames nothing";
  replacement->Commit();
  replacement->FlushFolder();
  EXPECT_EQ(dir_.Read("BULLETIN.TXT"), "new text");
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"BULLETIN.TXT"});
  // The permissions are those of the old bulletin, 0640, and not what a newly created file would
  // get from the process's umask.
  EXPECT_EQ(fs::status(dir_.path() / "BULLETIN.TXT").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Destroying a replacement discards its file when it was not committed; after a commit the
  // bulletin must survive it.
  replacement.reset();
  EXPECT_EQ(dir_.Read("BULLETIN.TXT"), "new text");
}

TEST_F(FilesTest, UncommittedReplacementLeavesEverythingAsItWas) {
  dir_.Write("BULLETIN.TXT", "old bulletin");
  // The replacement is a temporary that ends with this statement without a commit, so its
  // half-written file is gone before the folder is listed.
  files_.OpenReplacement(dir_.File("BULLETIN.TXT"))->Write("half");
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"BULLETIN.TXT"});
  EXPECT_EQ(dir_.Read("BULLETIN.TXT"), "old bulletin");

  // The same for a target that did not exist: an abandoned replacement must not leave the new name
  // behind, nor hinder the next replacement of it.
  files_.OpenReplacement(dir_.File("NEW.TXT"))->Write("half");
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"BULLETIN.TXT"});

  auto created = files_.OpenReplacement(dir_.File("NEW.TXT"));
  created->Write("whole");
  created->Commit();
  EXPECT_EQ(dir_.Read("NEW.TXT"), "whole");
}

TEST_F(FilesTest, LockWaitsForTheHolderAndFailsWhileItHolds) {
  dir_.Write("TALLYDAY.DAT", "");
  auto holder = files_.Open(dir_.File("TALLYDAY.DAT"), OpenMode::Records);
  holder->Lock();
  auto waiter = files_.Open(dir_.File("tallyday.dat"), OpenMode::Records);
  // Both opens belong to this one process, so the lock has to belong to the open file. Classic
  // fcntl record locks belong to the process and would let the waiter through.
  EXPECT_EQ(FailureCode([&] { waiter->Lock(); }), kPermissionDenied);
  // Closing the file is what releases the lock; the waiter's next try then succeeds on the same
  // open.
  holder.reset();
  EXPECT_EQ(FailureCode([&] { waiter->Lock(); }), 0);
  // By now waiter holds the lock, so another open of the file is refused too.
  auto third = files_.Open(dir_.File("TALLYDAY.DAT"), OpenMode::ReadShared);
  EXPECT_EQ(FailureCode([&] { third->Lock(); }), kPermissionDenied);
}

TEST_F(FilesTest, AFolderOpenedAsAFileFailsAtTheOpen) {
  fs::create_directories(dir_.path() / "TALLYDAY.DAT");
  // A plain POSIX open of a folder for reading succeeds and only the later read fails, so
  // ReadShared needs the folder recognised at the open. ExistingRecords must fail here as well,
  // and not answer with the null pointer that means a missing file.
  for (const test::Opening opening :
       {test::Opening(OpenMode::ReadShared), test::Opening(OpenMode::Records),
        test::Opening(OpenMode::ExistingRecords), test::Opening(OpenMode::Append),
        test::Opening(test::kReplacement)}) {
    SCOPED_TRACE(test::OpeningName(opening));
    EXPECT_EQ(FailureCode([&] { test::OpenAs(files_, dir_.File("TALLYDAY.DAT"), opening); }),
              kPathFileAccessError);
  }
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"TALLYDAY.DAT"});
}

TEST_F(FilesTest, AMissingFileIsNotFoundAndAMissingFolderIsPathNotFound) {
  dir_.Write("PLAIN.TXT", "");
  // A link to a file in a folder that is not there, as to a disk that is not mounted.
  fs::create_symlink(dir_.File("NODIR/ERROR.LOG"), dir_.path() / "LOST.LOG");
  struct Row {
    std::string path;
    test::Opening opening;
    int expected;
  };
  // Only the last part of a path may be missing for "file not found". A missing folder, or a plain
  // file where a folder should be, is "path not found", even for ExistingRecords. LOST.LOG lies in
  // a folder that exists, but creating the file fails in the folder its link names.
  const Row rows[] = {
      {"NOPE.CFG", OpenMode::ReadShared, kFileNotFound},
      {"NODIR/NOPE.CFG", OpenMode::ReadShared, kPathNotFound},
      {"NODIR\\TALLYDAY.DAT", OpenMode::Records, kPathNotFound},
      {"NODIR/ERROR.LOG", OpenMode::Append, kPathNotFound},
      {"NODIR/BULLETIN.TXT", test::kReplacement, kPathNotFound},
      {"PLAIN.TXT/NOPE.CFG", OpenMode::ReadShared, kPathNotFound},
      {"PLAIN.TXT/NOPE.DAT", OpenMode::Records, kPathNotFound},
      {"NODIR/TALLYDAY.HST", OpenMode::ExistingRecords, kPathNotFound},
      {"PLAIN.TXT/TALLYDAY.HST", OpenMode::ExistingRecords, kPathNotFound},
      {"LOST.LOG", OpenMode::Append, kPathNotFound},
      {"LOST.LOG", OpenMode::Records, kPathNotFound},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(FailureCode([&] { test::OpenAs(files_, dir_.File(row.path), row.opening); }),
              row.expected);
  }
  EXPECT_EQ(Listing(dir_.path()), (std::vector<std::string>{"LOST.LOG", "PLAIN.TXT"}));
}

}  // namespace
}  // namespace tally::platform
