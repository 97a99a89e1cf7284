#include "platform/files.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "support/failure_code.h"
#include "support/open_as.h"
#include "support/temp_dir.h"

namespace tally::platform {
namespace {

using std::chrono::milliseconds;
using test::FailureCode;
using test::TempDir;

std::string ReadAll(File& file) {
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

int FilesIn(const TempDir& dir) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++count;
  }
  return count;
}

class FilesWindowsTest : public ::testing::Test {
 protected:
  TempDir dir_;
  SystemFiles files_{milliseconds(200)};
};

TEST_F(FilesWindowsTest, SharedReadersSeeWritesOfARecordsOpen) {
  auto records = files_.Open(dir_.File("TALLYDAY.DAT"), OpenMode::Records);
  records->WriteAt(0, "first");
  auto reader = files_.Open(dir_.File("tallyday.dat"), OpenMode::ReadShared);
  records->WriteAt(5, " second");
  EXPECT_EQ(ReadAll(*reader), "first second");
  // A second records open of the same file, as another node makes, is allowed too.
  auto other = files_.Open(dir_.File("TallyDay.Dat"), OpenMode::Records);
  other->Append("!");
  EXPECT_EQ(ReadAll(*reader), "first second!");
}

// The run makes a new file's name durable by flushing its folder, so an open must tell whether it
// made the file.
TEST_F(FilesWindowsTest, AnOpenTellsWhetherItMadeTheFile) {
  dir_.Write("CALLER", "");
  struct Row {
    const char* path;
    OpenMode mode;
    bool created;
  };
  const Row rows[] = {
      {"TALLYDAY.DAT", OpenMode::Records, true},  {"TALLYDAY.DAT", OpenMode::Records, false},
      {"tallyday.dat", OpenMode::Records, false}, {"ERROR.LOG", OpenMode::Append, true},
      {"ERROR.LOG", OpenMode::Append, false},     {"CALLER", OpenMode::ReadShared, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(files_.Open(dir_.File(row.path), row.mode)->Created(), row.created);
  }
}

// A folder's flush goes through a handle of the folder; one that is not there, or a file, has
// nothing to flush.
TEST_F(FilesWindowsTest, FlushingAFolderThatIsNotThereIsNoFailure) {
  dir_.Write("BOARD/WHOTODAY", "");
  for (const std::string& folder : {dir_.path().string(), dir_.File("BOARD"), dir_.File("GONE"),
                                    dir_.File("BOARD/WHOTODAY"), std::string()}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(FailureCode([&] { files_.FlushFolder(folder); }), 0);
  }
}

TEST_F(FilesWindowsTest, MapGivesTheWholeFileOrNothingForAnEmptyOne) {
  std::string users;
  for (int i = 0; i < 3000; ++i) users += "USER " + std::to_string(i) + std::string(395, ' ');
  dir_.Write("EMPTY", "");
  for (const OpenMode mode : {OpenMode::ReadShared, OpenMode::Records}) {
    SCOPED_TRACE(test::ModeName(mode));
    dir_.Write("USERS", users);
    auto file = files_.Open(dir_.File("USERS"), mode);
    const auto view = file->Map();
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(*view, users);
    // Another node's records open still writes the file while it is mapped.
    auto other = files_.Open(dir_.File("USERS"), OpenMode::Records);
    other->WriteAt(0, "JANE");
    const auto again = file->Map();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->data(), view->data());
    EXPECT_EQ(again->size(), users.size());

    // An empty file maps to nothing: the reader takes ReadAt.
    auto empty = files_.Open(dir_.File("EMPTY"), mode);
    EXPECT_EQ(empty->Map(), std::nullopt);
    char byte;
    EXPECT_EQ(empty->ReadAt(0, &byte, 1), 0u);
  }
}

TEST_F(FilesWindowsTest, AppendHoldsTheFileAlone) {
  const std::string log = dir_.File("ERROR.LOG");
  auto first = files_.Open(log, OpenMode::Append);
  first->Append("one\r\n");
  // Nobody else opens it meanwhile, not even to read.
  EXPECT_EQ(FailureCode([&] { files_.Open(log, OpenMode::ReadShared); }), kPermissionDenied);
  // A second node's record waits for the first node to let go and is not lost.
  std::thread releaser([&] {
    std::this_thread::sleep_for(milliseconds(300));
    first.reset();
  });
  auto second = files_.Open(log, OpenMode::Append);
  releaser.join();
  second->Append("two\r\n");
  second.reset();
  EXPECT_EQ(dir_.Read("ERROR.LOG"), "one\r\ntwo\r\n");
}

TEST_F(FilesWindowsTest, AppendGivesUpOnAFileHeldTooLong) {
  const std::string log = dir_.File("ERROR.LOG");
  auto holder = files_.Open(log, OpenMode::Append);
  EXPECT_EQ(FailureCode([&] { files_.Open(log, OpenMode::Append); }), kPermissionDenied);
}

TEST_F(FilesWindowsTest, LockOfASecondOpenWaitsForTheFirst) {
  const std::string path = dir_.File("TALLYDAY.DAT");
  auto first = files_.Open(path, OpenMode::Records);
  first->Lock();
  auto second = files_.Open(path, OpenMode::Records);
  EXPECT_EQ(FailureCode([&] { second->Lock(); }), kPermissionDenied);
  // The lock keeps out lockers only: the data stays readable and writable through other opens.
  second->WriteAt(0, "data");
  EXPECT_EQ(ReadAll(*first), "data");

  std::thread releaser([&] {
    std::this_thread::sleep_for(milliseconds(50));
    first.reset();
  });
  SystemFiles patient(milliseconds(5000));
  auto third = patient.Open(path, OpenMode::Records);
  EXPECT_EQ(FailureCode([&] { third->Lock(); }), 0);
  releaser.join();
}

TEST_F(FilesWindowsTest, ReplacementOfAHeldBulletinLeavesTheOldOneWhole) {
  dir_.Write("WHOCALL.TXT", "old bulletin");
  const std::string bulletin = dir_.File("WHOCALL.TXT");
  // The board reading the bulletin, sharing reads and writes but not its deletion.
  auto board = files_.Open(bulletin, OpenMode::Records);
  auto replacement = files_.OpenReplacement(bulletin);
  replacement->Write("new bulletin");
  EXPECT_EQ(FailureCode([&] { replacement->Commit(); }), kPermissionDenied);
  replacement.reset();
  board.reset();
  EXPECT_EQ(dir_.Read("WHOCALL.TXT"), "old bulletin");
  EXPECT_EQ(FilesIn(dir_), 1) << "the new file was left behind";
}

TEST_F(FilesWindowsTest, ReplacementWaitsBrieflyForTheBoardToLetGo) {
  dir_.Write("WHOCALL.TXT", "old bulletin");
  const std::string bulletin = dir_.File("WHOCALL.TXT");
  auto board = files_.Open(bulletin, OpenMode::ReadShared);
  auto holder = files_.Open(bulletin, OpenMode::Records);
  auto replacement = files_.OpenReplacement(bulletin);
  EXPECT_FALSE(replacement->InPlace());
  replacement->Write("new bulletin");
  replacement->Flush();
  std::thread releaser([&] {
    std::this_thread::sleep_for(milliseconds(300));
    holder.reset();
    board.reset();
  });
  EXPECT_EQ(FailureCode([&] { replacement->Commit(); }), 0);
  releaser.join();
  replacement->FlushFolder();
  EXPECT_EQ(dir_.Read("WHOCALL.TXT"), "new bulletin");
  EXPECT_EQ(FilesIn(dir_), 1);
}

void SetReadOnly(const std::filesystem::path& path, bool readOnly) {
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_write,
      readOnly ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
}

TEST_F(FilesWindowsTest, ReadOnlyBulletinIsRefusedBeforeAnythingIsWritten) {
  dir_.Write("WHOCALL.TXT", "old bulletin");
  SetReadOnly(dir_.path() / "WHOCALL.TXT", true);
  EXPECT_EQ(FailureCode([&] { files_.OpenReplacement(dir_.File("WHOCALL.TXT")); }),
            kPermissionDenied);
  SetReadOnly(dir_.path() / "WHOCALL.TXT", false);
  EXPECT_EQ(dir_.Read("WHOCALL.TXT"), "old bulletin");
  EXPECT_EQ(FilesIn(dir_), 1);
}

// The looks of a check of a board make nothing, and tell what an open to write and a replacement
// would meet there.
TEST_F(FilesWindowsTest, LooksTellWhatAWriteAndAReplacementWouldMeet) {
  dir_.Write("WHOCALL.TXT", "old bulletin");
  dir_.Write("LOCKED.TXT", "old bulletin");
  SetReadOnly(dir_.path() / "LOCKED.TXT", true);
  std::filesystem::create_directory(dir_.path() / "FOLDER");
  const struct Row {
    std::string name;
    EntryKind kind;
    int writeCode;
    ReplacementLook::Way way;
    bool exists;
    int replacementCode;
  } rows[] = {
      {"NEW.TXT", EntryKind::Missing, 0, ReplacementLook::Way::Beside, false, 0},
      {"GONE\\NEW.TXT", EntryKind::Missing, kPathNotFound, ReplacementLook::Way::Beside, false,
       kPathNotFound},
      {"FOLDER", EntryKind::Folder, kPathFileAccessError, ReplacementLook::Way::Beside, false,
       kPathFileAccessError},
      {"WHOCALL.TXT", EntryKind::File, 0, ReplacementLook::Way::Beside, true, 0},
      {"LOCKED.TXT", EntryKind::File, kPermissionDenied, ReplacementLook::Way::Beside, false,
       kPermissionDenied},
      // In any folder, NUL is the device.
      {"NUL", EntryKind::Device, 0, ReplacementLook::Way::Through, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir_.File(row.name);
    const Entry entry = files_.Look(path);
    EXPECT_EQ(entry.kind, row.kind);
    EXPECT_EQ(entry.writeCode, row.writeCode);
    const ReplacementLook look = files_.LookAtReplacement(path);
    EXPECT_EQ(look.way, row.way);
    EXPECT_EQ(look.exists, row.exists);
    EXPECT_EQ(look.code, row.replacementCode);
    EXPECT_FALSE(look.link);
    EXPECT_FALSE(look.fifo);
  }
  SetReadOnly(dir_.path() / "LOCKED.TXT", false);
  EXPECT_EQ(FilesIn(dir_), 3) << "a look made a file";
  EXPECT_EQ(dir_.Read("WHOCALL.TXT"), "old bulletin");
}

TEST_F(FilesWindowsTest, ReplacementOfADeviceWritesThroughIt) {
  // In any folder, NUL is the device.
  const std::string device = dir_.File("NUL");
  auto replacement = files_.OpenReplacement(device);
  EXPECT_TRUE(replacement->InPlace());
  replacement->Write("new bulletin");
  replacement->Write(" and more");
  EXPECT_EQ(FailureCode([&] { replacement->Flush(); }), 0);
  EXPECT_EQ(FailureCode([&] { replacement->Commit(); }), 0);
  replacement.reset();
  EXPECT_EQ(FilesIn(dir_), 0) << "a file was made in the device's place";
}

TEST_F(FilesWindowsTest, ReplacementThroughALinkReplacesTheFileItLeadsTo) {
  dir_.Write("WEB/WHOCALL.TXT", "old bulletin");
  const std::filesystem::path link = dir_.path() / "WHOCALL.TXT";
  std::error_code error;
  std::filesystem::create_symlink(dir_.path() / "WEB/WHOCALL.TXT", link, error);
  if (error || !std::filesystem::is_symlink(link)) {
    GTEST_SKIP() << "this system keeps no symbolic links here (Wine 8 does not)";
  }
  auto replacement = files_.OpenReplacement(link.string());
  replacement->Write("new bulletin");
  replacement->Commit();
  replacement.reset();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(dir_.Read("WEB/WHOCALL.TXT"), "new bulletin");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path() / "WEB"),
                          std::filesystem::directory_iterator()),
            1);
}

// Sets the access list of `folder` from its text form; false when the system refuses.
bool SetAccess(const std::filesystem::path& folder, const wchar_t* text) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    return false;
  }
  const BOOL done = SetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, descriptor);
  LocalFree(descriptor);
  return done != FALSE;
}

// The bulletin may be written, but its folder takes no new file: it is rewritten in place.
TEST_F(FilesWindowsTest, ABulletinInAFolderThatRefusesNewFilesIsRewrittenInPlace) {
  const std::filesystem::path folder = dir_.path() / "WEB";
  dir_.Write("WEB/WHOCALL.TXT", "the old bulletin, longer than the new one");
  // Everyone may do anything in the folder but add a file to it.
  ASSERT_TRUE(SetAccess(folder, L"D:P(D;;0x2;;;WD)(A;OICI;FA;;;WD)"));
  struct Restore {
    std::filesystem::path folder;
    ~Restore() { SetAccess(folder, L"D:(A;OICI;FA;;;WD)"); }
  } restore{folder};
  if (std::ofstream(folder / "PROBE.TXT")) {
    GTEST_SKIP() << "this system lets the folder take a new file (Wine keeps no access lists)";
  }
  const std::string bulletin = (folder / "WHOCALL.TXT").string();
  EXPECT_EQ(files_.LookAtReplacement(bulletin).way, ReplacementLook::Way::InPlace);
  auto replacement = files_.OpenReplacement(bulletin);
  EXPECT_TRUE(replacement->InPlace());
  // Another run rewriting it meanwhile waits for the lock and gives up.
  EXPECT_EQ(FailureCode([&] { files_.OpenReplacement(bulletin); }), kPermissionDenied);
  EXPECT_EQ(dir_.Read("WEB/WHOCALL.TXT"), "the old bulletin, longer than the new one");
  replacement->Write("new bulletin");
  replacement->Flush();
  replacement->Commit();
  replacement.reset();
  EXPECT_EQ(dir_.Read("WEB/WHOCALL.TXT"), "new bulletin");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(FilesWindowsTest, ReadOnlyRecordsAreReadButNotWritten) {
  dir_.Write("USERS", "JOHN DOE");
  SetReadOnly(dir_.path() / "USERS", true);
  if (std::ofstream(dir_.path() / "USERS", std::ios::app)) {
    SetReadOnly(dir_.path() / "USERS", false);
    GTEST_SKIP() << "this system lets a read-only file be written (Wine run as root)";
  }
  {
    // Records falls back to reading alone, as the user file of a write-protected board needs.
    auto users = files_.Open(dir_.File("USERS"), OpenMode::Records);
    EXPECT_EQ(ReadAll(*users), "JOHN DOE");
    EXPECT_EQ(users->Map(), "JOHN DOE");
    EXPECT_EQ(FailureCode([&] { users->WriteAt(0, "X"); }), kPermissionDenied);
  }
  EXPECT_EQ(FailureCode([&] { files_.Open(dir_.File("USERS"), OpenMode::Append); }),
            kPermissionDenied);
  SetReadOnly(dir_.path() / "USERS", false);
  EXPECT_EQ(dir_.Read("USERS"), "JOHN DOE");
}

TEST_F(FilesWindowsTest, ExistingRecordsOpensOnlyAFileThatIsThere) {
  EXPECT_EQ(files_.Open(dir_.File("TALLYDAY.HST"), OpenMode::ExistingRecords), nullptr);
  EXPECT_EQ(FilesIn(dir_), 0);
  dir_.Write("TALLYDAY.HST", "abc");
  auto file = files_.Open(dir_.File("tallyday.hst"), OpenMode::ExistingRecords);
  ASSERT_NE(file, nullptr);
  file->WriteAt(3, "d");
  EXPECT_EQ(ReadAll(*file), "abcd");
  // Shared with the board and other nodes, as a records open is.
  auto other = files_.Open(dir_.File("TALLYDAY.HST"), OpenMode::ExistingRecords);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(ReadAll(*other), "abcd");
}

TEST_F(FilesWindowsTest, OpensFailWithTheProgramsCodes) {
  dir_.Write("TALLYDAY.CFG", "x");
  std::filesystem::create_directory(dir_.path() / "FOLDER");
  const struct {
    std::string path;
    test::Opening opening;
    int code;
  } rows[] = {
      {dir_.File("MISSING.CFG"), OpenMode::ReadShared, kFileNotFound},
      {dir_.File("NOWHERE\\TALLYDAY.CFG"), OpenMode::ReadShared, kPathNotFound},
      {dir_.File("NOWHERE/ERROR.LOG"), OpenMode::Append, kPathNotFound},
      {dir_.File("NOWHERE\\TALLYDAY.DAT"), OpenMode::Records, kPathNotFound},
      {dir_.File("NOWHERE\\WHOCALL.TXT"), test::kReplacement, kPathNotFound},
      {dir_.File("NOWHERE\\TALLYDAY.HST"), OpenMode::ExistingRecords, kPathNotFound},
      {dir_.File("FOLDER"), OpenMode::ExistingRecords, kPathFileAccessError},
      {dir_.File("FOLDER"), OpenMode::ReadShared, kPathFileAccessError},
      {dir_.File("FOLDER"), OpenMode::Records, kPathFileAccessError},
      {dir_.File("FOLDER"), test::kReplacement, kPathFileAccessError},
      {dir_.File("BAD<NAME>.CFG"), OpenMode::ReadShared, kBadFileName},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(FailureCode([&] { test::OpenAs(files_, row.path, row.opening); }), row.code);
  }
}

TEST_F(FilesWindowsTest, PathsAreCodePage437) {
  // "MÜLLER" with Ü as its code page 437 byte, 9A. The folder's name is plain ASCII.
  auto created = files_.Open(dir_.path().string() + "\\M\x9ALLER.TXT", OpenMode::Records);
  created->Append("x");
  created.reset();
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / L"M\u00dcLLER.TXT"));
}

// Wine keeps a file on the host's file system, which may end a file at its largest size: ext4
// with 4 KiB blocks takes nothing from 16 TiB less 4 KiB on. A write across that line takes the
// bytes before it and then fails, as a disk that fills up part way through a write does.
constexpr std::int64_t kHostLimit = ((std::int64_t{1} << 32) - 1) * 4096;

TEST_F(FilesWindowsTest, AWriteStoppedPartWayPastTheEndLeavesTheFileAtItsSize) {
  {
    auto probe = files_.Open(dir_.File("PROBE.DAT"), OpenMode::Records);
    if (FailureCode([&] { probe->WriteAt(kHostLimit, "x"); }) == 0) {
      GTEST_SKIP() << "this file system takes files past 16 TiB";
    }
  }
  const struct {
    std::int64_t oldSize;
    std::int64_t offset;
  } rows[] = {
      {kHostLimit - 40, kHostLimit - 40},  // at the end
      {130, kHostLimit - 40},              // past the end, leaving a gap
      // Across the end: what went inside the file needed no new space and stays.
      {kHostLimit - 20, kHostLimit - 60},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.oldSize);
    dir_.Write("TALLYDAY.DAT", std::string(130, 'r'));
    auto records = files_.Open(dir_.File("TALLYDAY.DAT"), OpenMode::Records);
    records->Truncate(row.oldSize);
    EXPECT_EQ(FailureCode([&] { records->WriteAt(row.offset, std::string(65, 'n')); }),
              kPathFileAccessError);
    EXPECT_EQ(records->Size(), row.oldSize);
    std::string inside(65, '\0');
    inside.resize(records->ReadAt(row.offset, inside.data(), inside.size()));
    EXPECT_EQ(
        inside,
        std::string(static_cast<std::size_t>(std::max<std::int64_t>(0, row.oldSize - row.offset)),
                    'n'));
  }
}

// Sets the time `path` was last written to `age` ago.
void Age(const std::filesystem::path& path, std::chrono::seconds age) {
  const HANDLE handle =
      CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << path;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER then;
  then.LowPart = now.dwLowDateTime;
  then.HighPart = now.dwHighDateTime;
  then.QuadPart -= static_cast<ULONGLONG>(age.count()) * 10'000'000;
  FILETIME written{then.LowPart, then.HighPart};
  EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &written));
  CloseHandle(handle);
}

TEST_F(FilesWindowsTest, AReplacementRemovesOnlyOldUnheldReplacementsOfItsTarget) {
  enum class Kind { File, Held, Folder };
  constexpr std::chrono::seconds kOld = std::chrono::minutes(5);
  const struct {
    const char* name;
    std::chrono::seconds age;
    Kind kind;
    bool removed;
  } rows[] = {
      {"WHOCALL.TXT.4242-1.TMP", kOld, Kind::File, true},   // a killed run's
      {"whocall.txt.4242-2.tmp", kOld, Kind::File, true},   // the same name to Windows
      {"WHOCALL.TXT.4243-1.TMP", kOld, Kind::Held, false},  // its run is alive
      {"WHOCALL.TXT.4244-1.TMP", std::chrono::seconds(30), Kind::File, false},
      {"WHOCALL.TXT.4245-1.TMP", kOld, Kind::Folder, false},
      {"WHOCALL.TXT.TMP", kOld, Kind::File, false},
      {"WHOCALL.TXT.X-2.TMP", kOld, Kind::File, false},
      {"WHOCALL.TXT.4246-.TMP", kOld, Kind::File, false},
      {"WHOCALL.TXT.4246-1-2.TMP", kOld, Kind::File, false},
      {"WHOCALL.TXT.4246-1.TMP.OLD", kOld, Kind::File, false},
      {"WHOCALL.TXT4246-1.TMP", kOld, Kind::File, false},
      {"OTHER.TXT.4246-1.TMP", kOld, Kind::File, false},
  };
  std::vector<HANDLE> holders;
  for (const auto& row : rows) {
    const std::filesystem::path path = dir_.path() / row.name;
    if (row.kind == Kind::Folder) {
      std::filesystem::create_directory(path);
    } else {
      dir_.Write(row.name, "half a bulletin");
    }
    Age(path, row.age);
    if (row.kind == Kind::Held) {
      // As a living run holds its replacement: open and unshared.
      holders.push_back(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_NE(holders.back(), INVALID_HANDLE_VALUE);
    }
  }

  auto replacement = files_.OpenReplacement(dir_.File("WHOCALL.TXT"));
  replacement->Write("new bulletin");
  replacement->Commit();
  for (const HANDLE holder : holders) CloseHandle(holder);
  EXPECT_EQ(dir_.Read("WHOCALL.TXT"), "new bulletin");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(std::filesystem::exists(dir_.path() / row.name), !row.removed);
  }
}

TEST_F(FilesWindowsTest, PositionsPastFourGigabytes) {
  auto records = files_.Open(dir_.File("SPARSE.DAT"), OpenMode::Records);
  records->WriteAt(0, "0123456789");
  // Past 4 GiB by 7: a position cut to 32 bits would read "789".
  const std::int64_t past4G = (std::int64_t{1} << 32) + 7;
  records->Truncate(past4G + 3);
  EXPECT_EQ(records->Size(), past4G + 3);
  char bytes[5] = {'x', 'x', 'x', 'x', 'x'};
  ASSERT_EQ(records->ReadAt(past4G, bytes, sizeof bytes), 3u);
  EXPECT_EQ(std::string(bytes, 3), std::string(3, '\0'));
  records->Truncate(10);
  EXPECT_EQ(records->ReadAt(past4G, bytes, sizeof bytes), 0u);
}

}  // namespace
}  // namespace tally::platform
