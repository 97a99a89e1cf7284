// The real files where a run can be cut short or meets a hostile system: a write that a full disk
// stops part way leaves the file as it was; the replacements of a bulletin that killed runs left
// behind are removed by the next replacement once nobody owns them, and only those; a folder's
// flush that the disk refuses is a failure; records the system refuses to write are read alone, and
// a bulletin is rewritten in place only where its folder refuses the user; a link the disk fails to
// read is a failure; a FIFO the system will not make wait for its reader fails at the open;
// signals that cut writes short lose no byte; a program started without standard input uses
// descriptor 0 as any other; a mapping ends with its file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/failure_code.h"
#include "support/open_as.h"
#include "support/step_in_child_posix.h"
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

// From here on, every fsync of this process fails with `error`, as the kernel returns it: a
// filter on the system call, which stays until the process ends (so only a child sets one).
// False when the system takes no such filter.
bool FailEveryFsync(int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & 0xFFFF)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The flush of a folder makes a new bulletin's name durable; a disk that fails it has not kept
// the rename, and the run must say so rather than report the bulletin done. A file system that
// cannot flush a folder at all (EINVAL) has nothing better to offer, and is no failure.
TEST(FilesFaultsTest, AFolderFlushThatTheDiskFailsIsAFailure) {
  constexpr int kNoFilter = 124;
  if (test::FailureCodeInChild([] {
        if (!FailEveryFsync(EIO)) _exit(kNoFilter);
      }) == kNoFilter) {
    GTEST_SKIP() << "this system takes no filter of system calls (seccomp)";
  }
  const struct {
    const char* what;
    int error;
    int code;
  } rows[] = {
      {"a disk that fails", EIO, platform::kDiskMediaError},
      {"a file system without folder flushes", EINVAL, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    test::TempDir dir;
    platform::SystemFiles files;
    // The folder by its name, as a run flushes its home folder after it made TALLYDAY.DAT.
    EXPECT_EQ(test::FailureCodeInChild([&] {
                if (!FailEveryFsync(row.error)) _exit(kNoFilter);
                files.FlushFolder(dir.path().string());
              }),
              row.code);
    // A replacement's folder, after its rename; its own bytes were flushed before the filter.
    EXPECT_EQ(test::FailureCodeInChild([&] {
                auto replacement = files.OpenReplacement(dir.File("WHOTODAY"));
                replacement->Write("new bulletin");
                replacement->Flush();
                replacement->Commit();
                if (!FailEveryFsync(row.error)) _exit(kNoFilter);
                replacement->FlushFolder();
              }),
              row.code);
    EXPECT_EQ(dir.Read("WHOTODAY"), "new bulletin");
  }
}

// From here on, every open of this process that asks to write fails with `error`: a filter on the
// system call, as FailEveryFsync sets one. False when the system takes no such filter.
bool RefuseEveryOpenToWrite(int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      // The low word of the flags, on this little-endian system.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_WRONLY | O_RDWR, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & 0xFFFF)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Each way the system refuses a write is one that still lets the file be read: a file of records
// is then opened to read alone, as a report reads a history it may not write, and only a write
// fails. The permissions (which do not apply to root), a read-only file system, a file the system
// keeps unchanged (immutable).
TEST(FilesFaultsTest, RecordsThatTheSystemRefusesToWriteAreReadAlone) {
  constexpr int kNoFilter = 124;
  if (test::FailureCodeInChild([] {
        if (!RefuseEveryOpenToWrite(EACCES)) _exit(kNoFilter);
      }) == kNoFilter) {
    GTEST_SKIP() << "this system takes no filter of system calls (seccomp)";
  }
  test::TempDir dir;
  dir.Write("TALLYDAY.HST", "the days");
  for (const int error : {EACCES, EROFS, EPERM}) {
    for (const platform::OpenMode mode :
         {platform::OpenMode::Records, platform::OpenMode::ExistingRecords}) {
      SCOPED_TRACE(std::string(strerror(error)) + ", " + test::ModeName(mode));
      platform::SystemFiles files;
      const auto read = test::ResultInChild([&] {
        if (!RefuseEveryOpenToWrite(error)) return std::string("no filter");
        auto file = files.Open(dir.File("TALLYDAY.HST"), mode);
        return platform::ReadWhole(*file) +
               ", a write: " + std::to_string(FailureCode([&] { file->WriteAt(0, "x"); }));
      });
      EXPECT_EQ(read, "the days, a write: " + std::to_string(platform::kPermissionDenied));
    }
  }
  EXPECT_EQ(dir.Read("TALLYDAY.HST"), "the days");
}

// From here on, every open of this process that would create a file fails with `error`. False
// when the system takes no such filter.
bool RefuseEveryCreate(int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_CREAT, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & 0xFFFF)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A bulletin whose folder takes no new file beside it is rewritten in place only where the folder
// refuses this user (its permissions, or a rule of the system's); a full disk or a read-only file
// system fails the replacement, and the old bulletin stays whole.
TEST(FilesFaultsTest, OnlyAFolderThatRefusesTheUserHasItsBulletinRewrittenInPlace) {
  constexpr int kNoFilter = 124;
  if (test::FailureCodeInChild([] {
        if (!RefuseEveryCreate(EACCES)) _exit(kNoFilter);
      }) == kNoFilter) {
    GTEST_SKIP() << "this system takes no filter of system calls (seccomp)";
  }
  const struct {
    int error;
    std::string outcome;  // "in place", or the failure's code
    std::string bulletin;
  } rows[] = {
      {EACCES, "in place", "new bulletin"},
      {EPERM, "in place", "new bulletin"},
      {ENOSPC, std::to_string(platform::kDiskFull), "the old bulletin"},
      {EDQUOT, std::to_string(platform::kDiskFull), "the old bulletin"},
      {EROFS, std::to_string(platform::kPermissionDenied), "the old bulletin"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(strerror(row.error));
    test::TempDir dir;
    dir.Write("WHOTODAY", "the old bulletin");
    platform::SystemFiles files;
    const auto outcome = test::ResultInChild([&] {
      if (!RefuseEveryCreate(row.error)) return std::string("no filter");
      bool inPlace = false;
      const int code = FailureCode([&] {
        auto replacement = files.OpenReplacement(dir.File("WHOTODAY"));
        inPlace = replacement->InPlace();
        replacement->Write("new bulletin");
        replacement->Flush();
        replacement->Commit();
      });
      return code != 0 ? std::to_string(code) : inPlace ? "in place" : "beside";
    });
    EXPECT_EQ(outcome, row.outcome);
    EXPECT_EQ(dir.Read("WHOTODAY"), row.bulletin);
  }
}

// From here on, every write of this process to `descriptor` fails with `error`, as a full disk's
// does; the writes of everything else (a sanitizer's own) go on. False when the system takes no
// such filter.
bool FailEveryWriteTo(int descriptor, int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwrite64, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_writev, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pwritev, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(descriptor), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & 0xFFFF)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The descriptor of this process that has the file at `path` open; -1 when none has.
int DescriptorOf(const std::string& path) {
  struct stat file;
  if (stat(path.c_str(), &file) != 0) return -1;
  for (int descriptor = 0; descriptor < 1024; ++descriptor) {
    struct stat open;
    if (fstat(descriptor, &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino) {
      return descriptor;
    }
  }
  return -1;
}

// An append that a full disk lets write nothing fails with Disk Full, and a file that its open
// made is not left behind empty (ERROR.LOG, whose record then goes to standard error); a file
// that was there stays as it was.
TEST(FilesFaultsTest, AnAppendThatWritesNothingLeavesNoNewEmptyFile) {
  constexpr int kNoFilter = 124;
  if (test::FailureCodeInChild([] {
        if (!FailEveryWriteTo(1000, ENOSPC)) _exit(kNoFilter);
      }) == kNoFilter) {
    GTEST_SKIP() << "this system takes no filter of system calls (seccomp)";
  }
  for (const int error : {ENOSPC, EDQUOT}) {
    SCOPED_TRACE(strerror(error));
    test::TempDir dir;
    platform::SystemFiles files;
    const auto appendRecord = [&] {
      auto log = files.Open(dir.File("ERROR.LOG"), platform::OpenMode::Append);
      if (!FailEveryWriteTo(DescriptorOf(dir.File("ERROR.LOG")), error)) _exit(kNoFilter);
      log->Append("a record\r\n");
    };
    EXPECT_EQ(test::FailureCodeInChild(appendRecord), platform::kDiskFull);
    EXPECT_FALSE(dir.Exists("ERROR.LOG"));

    dir.Write("ERROR.LOG", "");  // made by the sysop, or by an earlier run: it stays
    EXPECT_EQ(test::FailureCodeInChild(appendRecord), platform::kDiskFull);
    EXPECT_TRUE(dir.Exists("ERROR.LOG"));
    EXPECT_EQ(dir.Read("ERROR.LOG"), "");
    dir.Write("ERROR.LOG", "an earlier record\r\n");
    EXPECT_EQ(test::FailureCodeInChild(appendRecord), platform::kDiskFull);
    EXPECT_EQ(dir.Read("ERROR.LOG"), "an earlier record\r\n");
  }
}

// From here on, every read of a symbolic link's text by this process fails with `error`. False
// when the system takes no such filter.
bool FailEveryLinkRead(int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_readlink, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_readlinkat, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & 0xFFFF)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A bulletin reached through a link whose text the disk fails to give: the replacement fails with
// the disk's error at once, and the look at it says so, rather than asking again for ever.
TEST(FilesFaultsTest, ALinkTheDiskFailsToReadIsAFailure) {
  constexpr int kNoFilter = 124;
  if (test::FailureCodeInChild([] {
        if (!FailEveryLinkRead(EIO)) _exit(kNoFilter);
      }) == kNoFilter) {
    GTEST_SKIP() << "this system takes no filter of system calls (seccomp)";
  }
  test::TempDir dir;
  dir.Write("BULLETIN.TXT", "old bulletin");
  fs::create_symlink(dir.File("BULLETIN.TXT"), dir.File("WHOTODAY"));
  platform::SystemFiles files;
  EXPECT_EQ(test::FailureCodeInChild([&] {
              if (!FailEveryLinkRead(EIO)) _exit(kNoFilter);
              files.OpenReplacement(dir.File("WHOTODAY"));
            }),
            platform::kDiskMediaError);
  EXPECT_EQ(test::ResultInChild([&] {
              if (!FailEveryLinkRead(EIO)) _exit(kNoFilter);
              return std::to_string(files.LookAtReplacement(dir.File("WHOTODAY")).code);
            }),
            std::to_string(platform::kDiskMediaError));
  EXPECT_EQ(dir.Read("BULLETIN.TXT"), "old bulletin");
}

// A signal that arrives while a write waits (a FIFO whose reader is slow) cuts the write short:
// after some bytes it returns their count, before any it fails with EINTR. Either way the rest
// goes on in order, and the reader gets every byte once.
TEST(FilesFaultsTest, SignalsThatCutWritesShortLoseNoByte) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("WHOTODAY").c_str(), 0666), 0);
  const int reader = open(dir.File("WHOTODAY").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
  std::string bulletin;
  for (int i = 0; bulletin.size() < (1u << 20); ++i)
    bulletin += "caller " + std::to_string(i) + "\r\n";

  // A handler without SA_RESTART, so that the system does not restart the interrupted writes.
  static std::atomic<int> signals{0};
  struct sigaction interrupt {};
  interrupt.sa_handler = [](int) { signals.fetch_add(1); };
  sigemptyset(&interrupt.sa_mask);
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGUSR1, &interrupt, &saved), 0);
  signals = 0;

  platform::SystemFiles files;
  auto replacement = files.OpenReplacement(dir.File("WHOTODAY"));
  ASSERT_TRUE(replacement->InPlace());
  std::atomic<bool> written{false};
  std::string received;
  // The reader takes what the pipe holds now and then, so the writer waits most of the time.
  std::thread reading([&] {
    char block[1 << 16];
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      const ssize_t count = read(reader, block, sizeof block);
      if (count == 0) break;
      if (count > 0) received.append(block, static_cast<std::size_t>(count));
    }
  });
  const pthread_t writer = pthread_self();
  std::thread interrupting([&] {
    while (!written) {
      pthread_kill(writer, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  const int code = FailureCode([&] {
    replacement->Write(bulletin);
    replacement->Commit();
  });
  written = true;
  interrupting.join();
  replacement.reset();  // the reader sees the end
  reading.join();
  close(reader);
  sigaction(SIGUSR1, &saved, nullptr);

  EXPECT_EQ(code, 0);
  EXPECT_GT(signals.load(), 16) << "the writes were hardly interrupted";
  EXPECT_EQ(received.size(), bulletin.size());
  EXPECT_TRUE(received == bulletin) << "the FIFO got the bytes out of order or twice";
}

// From here on, every change of an open file's status flags (fcntl F_SETFL) by this process fails
// with `error`. False when the system takes no such filter.
bool FailEveryStatusFlagsChange(int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_SETFL, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & 0xFFFF)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A FIFO is opened without waiting for a reader and then made to wait for its reader again; one
// that stays unwaiting would fail a bulletin part way as soon as the pipe was full, so a FIFO the
// system will not make wait fails at the open, before a byte is written.
TEST(FilesFaultsTest, AFifoThatCannotBeMadeToWaitForItsReaderFailsAtTheOpen) {
  constexpr int kNoFilter = 124;
  test::TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("WHOTODAY").c_str(), 0666), 0);
  const int reader = open(dir.File("WHOTODAY").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  platform::SystemFiles files;
  const int code = test::FailureCodeInChild([&] {
    if (!FailEveryStatusFlagsChange(EIO)) _exit(kNoFilter);
    auto replacement = files.OpenReplacement(dir.File("WHOTODAY"));
    replacement->Write("new bulletin");
    replacement->Commit();
  });
  char bytes[64];
  const ssize_t received = read(reader, bytes, sizeof bytes);
  close(reader);
  if (code == kNoFilter) GTEST_SKIP() << "this system takes no filter of system calls (seccomp)";
  EXPECT_EQ(code, platform::kDiskMediaError);
  EXPECT_LE(received, 0) << "the reader got bytes";
}

// A board may start the program with standard input closed: the first file it opens then gets
// descriptor 0, which is as good as any other.
TEST(FilesFaultsTest, DescriptorZeroIsAFileLikeAnyOther) {
  test::TempDir dir;
  dir.Write("WHOTODAY", "the old bulletin, longer than the new one");
  dir.Write("CALLER", "the log");
  // Each step closes standard input just before the open that is to get descriptor 0, and ends
  // its child with 1 when the file does not hold what was written.
  const struct {
    const char* what;
    std::function<void(platform::Files&)> step;
  } rows[] = {
      {"a log read shared",
       [&](platform::Files& files) {
         close(0);
         if (platform::ReadWhole(*files.Open(dir.File("CALLER"), platform::OpenMode::ReadShared)) !=
             "the log") {
           _exit(1);
         }
       }},
      {"a database created for records",
       [&](platform::Files& files) {
         close(0);
         auto file = files.Open(dir.File("TALLYDAY.DAT"), platform::OpenMode::Records);
         file->WriteAt(0, "records");
         file->Lock();
         if (!file->Created() || platform::ReadWhole(*file) != "records") _exit(1);
       }},
      {"a new bulletin beside the old one",
       [&](platform::Files& files) {
         close(0);
         auto replacement = files.OpenReplacement(dir.File("WHOTODAY"));
         replacement->Write("new bulletin");
         replacement->Flush();
         replacement->Commit();
         replacement->FlushFolder();
         if (replacement->InPlace() || test::ReadFile(dir.path() / "WHOTODAY") != "new bulletin") {
           _exit(1);
         }
       }},
      {"a bulletin rewritten in place",
       [&](platform::Files& files) {
         // A link in /proc to a file that was removed: only its own name reaches it, and the
         // rewrite opens it again.
         const int held = open(dir.File("WHOTODAY").c_str(), O_RDONLY);
         unlink(dir.File("WHOTODAY").c_str());
         close(0);
         auto replacement = files.OpenReplacement("/proc/self/fd/" + std::to_string(held));
         replacement->Write("new bulletin");
         replacement->Flush();
         replacement->Commit();
         char bytes[64];
         const ssize_t count = pread(held, bytes, sizeof bytes, 0);
         if (!replacement->InPlace() || count != 12 || std::string(bytes, 12) != "new bulletin") {
           _exit(1);
         }
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    platform::SystemFiles files;
    EXPECT_EQ(test::FailureCodeInChild([&] { row.step(files); }), 0);
  }
}

// How many of this process's mappings are of the file at `path`, as the system lists them.
int MappingsOf(const fs::path& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return -1;
  std::istringstream maps(test::ReadFile("/proc/self/maps"));
  int count = 0;
  for (std::string line; std::getline(maps, line);) {
    // address, permissions, offset, device, inode and the path
    std::istringstream fields(line);
    std::string address, permissions, offset, device;
    unsigned long inode = 0;
    fields >> address >> permissions >> offset >> device >> inode;
    if (inode == info.st_ino && line.ends_with(path.filename().string())) ++count;
  }
  return count;
}

// The user file is mapped once per run; a mapping left behind would keep a file of megabytes in
// the address space of a long-lived caller of the files, run after run.
TEST(FilesFaultsTest, AMappedFileIsUnmappedWhenItIsClosed) {
  test::TempDir dir;
  dir.Write("USERS", std::string(3 * 4096, 'u'));
  platform::SystemFiles files;
  for (const platform::OpenMode mode : {platform::OpenMode::ReadShared, platform::OpenMode::Records,
                                        platform::OpenMode::ExistingRecords}) {
    SCOPED_TRACE(test::ModeName(mode));
    {
      auto file = files.Open(dir.File("USERS"), mode);
      ASSERT_TRUE(file->Map().has_value());
      EXPECT_EQ(MappingsOf(dir.path() / "USERS"), 1);
    }
    EXPECT_EQ(MappingsOf(dir.path() / "USERS"), 0);
  }
}

}  // namespace
}  // namespace tally
