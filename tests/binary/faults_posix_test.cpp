// Faults of the disk and of the home directory, met by whole runs of the built program: a full
// disk (a file-size limit, and a small file system that is really full), a read-only home, a
// bulletin folder that does not exist, a database that is a folder, a log that cannot be read,
// the database's lock held past its timeout. Each run shows its error line with the code's
// message, leaves its ERROR.LOG record (or, where the home cannot take it, the record on
// standard error), exits with 0, and leaves the database and the last bulletin whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "binary/child_posix.h"
#include "binary/sample_board.h"
#include "daily/caller_record.h"
#include "daily/log_positions.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "support/byte_diff.h"
#include "support/daily_fixture.h"
#include "support/reachable_folder_posix.h"
#include "support/temp_dir.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;
using platform::kDiskFull;
using platform::kPathFileAccessError;
using platform::kPathNotFound;
using platform::kPermissionDenied;

// A user for whom permissions apply: this one, or nobody when the tests run as root. None when
// there is no such user or it cannot reach `folder`, and `why` says which.
std::optional<ChildSetup> Unprivileged(const fs::path& folder, std::string& why) {
  if (geteuid() != 0) return ChildSetup{};
  const std::optional<User> nobody = Nobody();
  if (!nobody) {
    why = "no unprivileged user to run as";
    return std::nullopt;
  }
  if (!CanReach(*nobody, folder)) {
    why = NoFolderItCanReach();
    return std::nullopt;
  }
  ChildSetup setup;
  setup.user = nobody->uid;
  setup.group = nobody->gid;
  return setup;
}

// Where the tests' homes lie: a folder that nobody can reach when the tests run as root, for the
// runs that are nobody's.
fs::path HomesFolder() {
  if (geteuid() == 0) {
    if (const std::optional<User> nobody = Nobody()) {
      if (const std::optional<fs::path> parent = TempParentFor(*nobody)) return *parent;
    }
  }
  return fs::temp_directory_path();
}

// A PCBoard home in `folder` whose morning caller has been counted and whose bulletin has been
// written; a second caller's call has just ended, and the run to come would add it.
class Home {
 public:
  explicit Home(fs::path folder) : folder_(std::move(folder)) {
    Write("TALLYDAY.USR", "");
    std::string users = FitText("SECOND CALLER", 25) + FitText("From The User File", 24);
    users.resize(400, ' ');
    Write("USERS", users);
    SetBulletinPath(File("WHOTODAY"));
    WriteFile(Log(), CallLines(Board::Pcboard, {.name = "MORNING CALLER", .minuteOfDay = 480}, 1));
    const ChildEnd first = Run();
    EXPECT_NE(first.output.find("Done.  Exiting TallyDay..."), std::string::npos) << first.output;
    std::ofstream(Log(), std::ios::binary | std::ios::app)
        << CallLines(Board::Pcboard, {.name = "SECOND CALLER", .minuteOfDay = 600}, 1);
  }

  std::string File(std::string_view name) const { return (folder_ / name).string(); }
  fs::path Log() const { return folder_ / "CALLER"; }
  // TALLYDAY.DAT with `callers` callers of the day more, written as a sysop edits it by hand, with
  // TALLYDAY.POS deleted, so that the next run counts its last call only and says nothing of it.
  // The limits below leave room for the TALLYDAY.POS it writes before the database: a size limit
  // holds for every file alike.
  void AddCallers(int callers) const {
    std::string database = Read("TALLYDAY.DAT");
    for (int i = 0; i < callers; ++i) {
      database += EncodeCallerRecord({.name = "CALLER " + std::to_string(i), .calls = 1});
    }
    WriteDatabase(database);
  }
  void WriteDatabase(std::string_view database) const {
    Write("TALLYDAY.DAT", database);
    fs::remove(File("TALLYDAY.POS"));
  }
  void Write(std::string_view name, std::string_view bytes) const {
    WriteFile(folder_ / name, bytes);
  }
  std::string Read(std::string_view name) const { return ReadFile(folder_ / name); }
  void SetBulletinPath(const std::string& path) {
    bulletin_ = path;
    Write("TALLYDAY.CFG", ConfigText(Board::Pcboard, path, File("USERS")));
  }
  const std::string& bulletin() const { return bulletin_; }

  ChildEnd Run(const ChildSetup& setup = {}) const {
    return RunChild(TALLYDAY_BINARY, {folder_.string(), Log().string()}, setup);
  }

  // The files a failed run must leave as they were.
  struct Files {
    std::string database;
    std::string bulletin;
  };
  Files Snapshot() const {
    return {Read("TALLYDAY.DAT"), fs::exists(bulletin_) ? ReadFile(bulletin_) : ""};
  }
  std::vector<std::string> Strays() const {
    std::vector<std::string> strays;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().extension() == ".TMP") strays.push_back(entry.path().string());
    }
    return strays;
  }

 private:
  fs::path folder_;
  std::string bulletin_;
};

// The run ended with status 0 and its error line for `code`, and its record went to ERROR.LOG
// (`logged`) or, when the home could not take it, to standard error (with the console's line
// ends), and no empty ERROR.LOG is left behind that the record did not reach. The message is the
// code's with the path, unless `message` gives another.
void ExpectError(const Home& home, const ChildEnd& end, int code, const std::string& path,
                 bool logged, std::string message = "") {
  EXPECT_EQ(end.status, 0);
  if (message.empty()) message = platform::ErrorMessage(code, path);
  EXPECT_NE(end.output.find("\xE2\x96\xA0 Error:  " + message + "\n"), std::string::npos)
      << end.output;
  const std::string record = "  Error in TallyDay:  " + std::to_string(code) + "\r\n" + message;
  const std::string log = fs::exists(home.File("ERROR.LOG")) ? home.Read("ERROR.LOG") : "";
  if (logged) {
    EXPECT_TRUE(log.ends_with(record + "\r\n")) << log << end.output;
  } else {
    EXPECT_EQ(log.find(record), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(home.File("ERROR.LOG")) && log.empty()) << "an empty ERROR.LOG";
    const std::string shown = "  Error in TallyDay:  " + std::to_string(code) + "\n" + message;
    EXPECT_NE(end.output.find(shown + "\n"), std::string::npos) << end.output;
  }
}

void ExpectUnchanged(const Home& home, const Home::Files& before) {
  const Home::Files after = home.Snapshot();
  EXPECT_TRUE(SameBytes(before.database, after.database)) << "TALLYDAY.DAT";
  EXPECT_TRUE(SameBytes(before.bulletin, after.bulletin)) << "the bulletin";
  EXPECT_TRUE(home.Strays().empty()) << home.Strays().front();
}

// The second call was counted after all: a whole database with both callers.
void ExpectSecondCallerCounted(const Home& home, std::size_t callersBefore = 1) {
  const std::vector<CallerRecord> callers = ReadDatabase(home.File("TALLYDAY.DAT"));
  ASSERT_EQ(callers.size(), callersBefore + 1);
  EXPECT_EQ(callers.back().name, FitText("SECOND CALLER", 21));
  EXPECT_EQ(callers.back().calls, 1);
}

class FaultTest : public ::testing::Test {
 protected:
  TempDir dir_{HomesFolder()};
  Home home_{dir_.path()};
};

TEST_F(FaultTest, DiskFullAtTheDatabaseLeavesEverythingAsItWas) {
  // Seventy callers of the day more, so that the limit leaves room for the ERROR.LOG record, which
  // names the database, and for TALLYDAY.POS (a page), which the run writes before it.
  home_.AddCallers(70);
  const Home::Files before = home_.Snapshot();
  const std::size_t morning =
      CallLines(Board::Pcboard, {.name = "MORNING CALLER", .minuteOfDay = 480}, 1).size();
  // No room, or room for part of the new record.
  for (const rlim_t room : {0, 1, 40, 64}) {
    SCOPED_TRACE(room);
    fs::remove(home_.File("ERROR.LOG"));
    const ChildEnd end = home_.Run({.fileSizeLimit = before.database.size() + room});
    ExpectError(home_, end, kDiskFull, home_.File("TALLYDAY.DAT"), true);
    ExpectUnchanged(home_, before);
    // The log had no position; the one a next run goes back to is before this run's call, not
    // none, so that the call is not lost.
    const std::optional<PositionFile> positions = ParsePositions(home_.Read("TALLYDAY.POS"));
    ASSERT_TRUE(positions.has_value());
    ASSERT_TRUE(positions->moved);
    ASSERT_TRUE(positions->was.has_value());
    EXPECT_EQ(positions->was->end, static_cast<std::int64_t>(morning));
  }
  // The next call's run, with room, counts the failed run's call with its own.
  std::ofstream(home_.Log(), std::ios::binary | std::ios::app)
      << CallLines(Board::Pcboard, {.name = "THIRD CALLER", .minuteOfDay = 660}, 1);
  const ChildEnd next = home_.Run();
  EXPECT_NE(next.output.find("Counting 1 earlier Call from the CallerLog..."), std::string::npos)
      << next.output;
  const std::vector<CallerRecord> callers = ReadDatabase(home_.File("TALLYDAY.DAT"));
  ASSERT_EQ(callers.size(), 73u);
  EXPECT_EQ(callers[71].name, FitText("SECOND CALLER", 21));
  EXPECT_EQ(callers[72].name, FitText("THIRD CALLER", 21));
}

TEST_F(FaultTest, DiskFullAtTheBulletinKeepsTheLastOneAndTheCall) {
  // Room for TALLYDAY.POS (a page) under the limit, none for the bulletin of 72 callers.
  home_.AddCallers(70);
  const Home::Files before = home_.Snapshot();
  const ChildEnd end = home_.Run({.fileSizeLimit = before.database.size() + kRecordSize});
  ExpectError(home_, end, kDiskFull, home_.bulletin(), true);
  EXPECT_TRUE(SameBytes(before.bulletin, home_.Snapshot().bulletin));
  EXPECT_TRUE(home_.Strays().empty());
  ExpectSecondCallerCounted(home_, 71);
}

// A home that keeps a history, and a full disk while the run appends the finished day: the history
// stays as it was, the day waits in TALLYDAY.HSP, the call is counted and the bulletin written;
// the run says so on its screen and in ERROR.LOG. Once there is room, the next day change adds the
// waiting day to the history, with its own.
TEST_F(FaultTest, DiskFullWhileKeepingTheDayLetsItWaitAndCountsTheCall) {
  // Longer than the bulletin and TALLYDAY.POS (a page), which the limit must let through.
  std::string earlier = HistoryHeaderBytes("01-01-2003", 80);
  for (int i = 0; i < 80; ++i) {
    earlier += EncodeCallerRecord({.name = "EARLIER CALLER " + std::to_string(i), .calls = 1});
  }
  home_.Write("TALLYDAY.HST", earlier);
  std::string database = home_.Read("TALLYDAY.DAT");
  database.replace(kHeaderDateOffset, kHeaderDateWidth,
                   "01-02-2003");  // the morning's, of a day before
  const std::string waiting = HistoryHeaderBytes("01-02-2003", 1) + database.substr(kRecordSize);
  // No room, or room for part of the day's block (130 bytes).
  for (const rlim_t room : {0, 1, 64, 100}) {
    SCOPED_TRACE(room);
    home_.WriteDatabase(database);
    fs::remove(home_.File("TALLYDAY.HSP"));
    fs::remove(home_.File("ERROR.LOG"));
    const ChildEnd end = home_.Run({.fileSizeLimit = earlier.size() + room});
    EXPECT_EQ(end.status, 0);
    EXPECT_NE(end.output.find("History File Error 61: 01-02-2003 waits in TALLYDAY.HSP...\n"),
              std::string::npos)
        << end.output;
    EXPECT_NE(end.output.find("Done.  Exiting TallyDay..."), std::string::npos) << end.output;
    EXPECT_TRUE(home_.Read("ERROR.LOG")
                    .ends_with("  Error in TallyDay:  61\r\nDisk Full:  " +
                               home_.File("TALLYDAY.HST") + "\r\n"))
        << home_.Read("ERROR.LOG");
    EXPECT_TRUE(SameBytes(earlier, home_.Read("TALLYDAY.HST")));
    EXPECT_TRUE(SameBytes(waiting, home_.Read("TALLYDAY.HSP")));
    const std::vector<CallerRecord> callers = ReadDatabase(home_.File("TALLYDAY.DAT"));
    ASSERT_EQ(callers.size(), 1u);
    EXPECT_EQ(callers[0].name, FitText("SECOND CALLER", 21));
    EXPECT_EQ(BulletinRows(home_.Read("WHOTODAY")), 1u);
    EXPECT_TRUE(home_.Strays().empty());
  }

  // The next day change, with room: the waiting day goes first.
  std::string today = home_.Read("TALLYDAY.DAT");
  today.replace(kHeaderDateOffset, kHeaderDateWidth, "01-03-2003");
  home_.WriteDatabase(today);
  const ChildEnd again = home_.Run();
  EXPECT_NE(again.output.find("Adding 2 Days, 01-02-2003 to 01-03-2003, to the History File..."),
            std::string::npos)
      << again.output;
  EXPECT_TRUE(
      SameBytes(earlier + waiting + HistoryHeaderBytes("01-03-2003", 1) + today.substr(kRecordSize),
                home_.Read("TALLYDAY.HST")));
  EXPECT_EQ(home_.Read("TALLYDAY.HSP"), "");
}

TEST_F(FaultTest, BulletinFolderThatDoesNotExist) {
  const std::string bulletin = home_.File("NO-SUCH-FOLDER/WHOTODAY");
  home_.SetBulletinPath(bulletin);
  const ChildEnd end = home_.Run();
  ExpectError(home_, end, kPathNotFound, bulletin, true);
  EXPECT_FALSE(fs::exists(home_.File("NO-SUCH-FOLDER")));
  ExpectSecondCallerCounted(home_);
}

TEST_F(FaultTest, DatabaseThatIsAFolder) {
  fs::remove(home_.File("TALLYDAY.DAT"));
  fs::create_directory(home_.File("TALLYDAY.DAT"));
  const std::string bulletin = home_.Read("WHOTODAY");
  const ChildEnd end = home_.Run();
  ExpectError(home_, end, kPathFileAccessError, home_.File("TALLYDAY.DAT"), true);
  EXPECT_TRUE(fs::is_directory(home_.File("TALLYDAY.DAT")));
  EXPECT_TRUE(SameBytes(bulletin, home_.Read("WHOTODAY")));
}

TEST_F(FaultTest, LogThatIsAFolder) {
  const Home::Files before = home_.Snapshot();
  fs::remove(home_.Log());
  fs::create_directory(home_.Log());
  const ChildEnd end = home_.Run();
  ExpectError(home_, end, kPathFileAccessError, home_.Log().string(), true);
  ExpectUnchanged(home_, before);
}

TEST_F(FaultTest, LogThatCannotBeRead) {
  std::string why;
  const std::optional<ChildSetup> user = Unprivileged(dir_.path().parent_path(), why);
  if (!user) GTEST_SKIP() << why;
  const Home::Files before = home_.Snapshot();
  fs::permissions(home_.Log(), fs::perms::none);
  fs::permissions(dir_.path(), fs::perms::all);  // ERROR.LOG can be written
  const ChildEnd end = home_.Run(*user);
  if (end.status == 126 || end.status == 127) GTEST_SKIP() << "cannot run the program as nobody";
  ExpectError(home_, end, kPermissionDenied, home_.Log().string(), true);
  ExpectUnchanged(home_, before);
}

// The database opens for reading alone, and its first write is refused, as the open of a new one
// in that folder would be.
TEST_F(FaultTest, ReadOnlyHome) {
  std::string why;
  const std::optional<ChildSetup> user = Unprivileged(dir_.path().parent_path(), why);
  if (!user) GTEST_SKIP() << why;
  const Home::Files before = home_.Snapshot();
  fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  const ChildEnd end = home_.Run(*user);
  fs::permissions(dir_.path(), fs::perms::owner_all, fs::perm_options::add);
  if (end.status == 126 || end.status == 127) GTEST_SKIP() << "cannot run the program as nobody";
  // TALLYDAY.POS is the first file a merge writes.
  ExpectError(home_, end, kPermissionDenied, home_.File("TALLYDAY.POS"), false);
  ExpectUnchanged(home_, before);
}

TEST_F(FaultTest, LockHeldPastItsTimeoutIsPermissionDenied) {
  const Home::Files before = home_.Snapshot();
  const int holder = open(home_.File("TALLYDAY.DAT").c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);  // another node, stuck
  const ChildEnd end = home_.Run();
  close(holder);
  ExpectError(home_, end, kPermissionDenied, home_.File("TALLYDAY.DAT"), true,
              "Permission Denied:  " + home_.File("TALLYDAY.DAT") +
                  " is locked by another node's run: waited 30 seconds for it");
  ExpectUnchanged(home_, before);
}

// A board, or the service that starts it, may start the program without standard input, output
// or error. The files the run opens then get those descriptors, and the screen's text must not
// go into one of them: the database, say, while the run merges the call.
TEST_F(FaultTest, StandardDescriptorsClosedAtTheStartGoToNoFile) {
  const struct {
    const char* what;
    std::vector<int> closed;
  } rows[] = {
      {"standard output", {1}},
      {"standard input", {0}},
      {"standard error", {2}},
      {"all three", {0, 1, 2}},
  };
  // The files as a run with all three leaves them.
  ASSERT_EQ(home_.Run().status, 0);
  const Home::Files expected = home_.Snapshot();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const Home home(dir.path());
    EXPECT_EQ(home.Run({.closed = row.closed}).status, 0);
    ExpectSecondCallerCounted(home);
    EXPECT_TRUE(SameBytes(expected.database, home.Read("TALLYDAY.DAT")));
    EXPECT_TRUE(SameBytes(expected.bulletin, ReadFile(home.bulletin())));
    EXPECT_FALSE(fs::exists(home.File("ERROR.LOG")));
  }
}

// A small file system, mounted for the test, filled to its last page.
class FullFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_ = dir_.path() / "disk";
    fs::create_directory(disk_);
    if (mount("tallyday-test", disk_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k") != 0) {
      GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(disk_.c_str(), MNT_DETACH);
  }

  // Writes to a filler file until the disk takes no more.
  void Fill() const {
    const int filler = open((disk_ / "FILLER").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'f');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    while (write(filler, block.data(), 1) > 0) {
    }
    close(filler);
  }
  // Gives the disk one page back: a merge writes TALLYDAY.POS, a new file, before anything else.
  void FreeOnePage() const {
    const fs::path filler = disk_ / "FILLER";
    fs::resize_file(filler, fs::file_size(filler) - 4096);
  }

  TempDir dir_;
  fs::path disk_;
  bool mounted_ = false;
};

TEST_F(FullFileSystemTest, NewRecordThatNeedsANewPageLeavesTheDatabaseAsItWas) {
  fs::create_directory(disk_ / "home");
  Home home(disk_ / "home");
  // 63 records (the header and 62 callers) fill 4095 bytes: the next one needs a second page.
  std::string database = home.Read("TALLYDAY.DAT").substr(0, kRecordSize);
  for (int i = 0; i < 62; ++i) {
    database += EncodeCallerRecord({.name = "CALLER " + std::to_string(i), .calls = 1});
  }
  home.WriteDatabase(database);
  const Home::Files before = home.Snapshot();
  Fill();
  FreeOnePage();
  const ChildEnd end = home.Run();
  // ERROR.LOG would need a page of its own too: the record goes to standard error.
  ExpectError(home, end, kDiskFull, home.File("TALLYDAY.DAT"), false);
  ExpectUnchanged(home, before);

  // Once there is room again, the next run counts the call.
  fs::remove(disk_ / "FILLER");
  const ChildEnd again = home.Run();
  EXPECT_NE(again.output.find("Done.  Exiting TallyDay..."), std::string::npos) << again.output;
  const std::vector<CallerRecord> callers = ReadDatabase(home.File("TALLYDAY.DAT"));
  ASSERT_EQ(callers.size(), 63u);
  EXPECT_EQ(callers.back().name, FitText("SECOND CALLER", 21));
  EXPECT_EQ(BulletinRows(home.Read("WHOTODAY")), 63u);
}

// A disk with room for neither the history's append nor TALLYDAY.HSP: the finished day can be kept
// nowhere, so the run fails rather than empty the database, and the next run with room keeps it.
TEST_F(FullFileSystemTest, ADayThatCanBeKeptNowhereLeavesTheDatabaseAsItWas) {
  fs::create_directory(disk_ / "home");
  Home home(disk_ / "home");
  std::string database = home.Read("TALLYDAY.DAT");
  database.replace(kHeaderDateOffset, kHeaderDateWidth, "01-02-2003");
  home.WriteDatabase(database);
  // A full page of whole days, so that the day's block needs a page of its own.
  std::string history;
  while (history.size() + 2 * kRecordSize <= 4096) {
    history += HistoryHeaderBytes("01-01-2003", 1) + EncodeCallerRecord({.name = "A", .calls = 1});
  }
  home.Write("TALLYDAY.HST", history);
  const Home::Files before = home.Snapshot();
  Fill();
  FreeOnePage();
  const ChildEnd end = home.Run();
  EXPECT_NE(end.output.find("History File Error 61: 01-02-2003 waits in TALLYDAY.HSP...\n"),
            std::string::npos)
      << end.output;
  ExpectError(home, end, kDiskFull, home.File("TALLYDAY.HSP"), false);
  ExpectUnchanged(home, before);
  EXPECT_TRUE(SameBytes(history, home.Read("TALLYDAY.HST")));

  fs::remove(disk_ / "FILLER");
  const ChildEnd again = home.Run();
  EXPECT_NE(again.output.find("Done.  Exiting TallyDay..."), std::string::npos) << again.output;
  EXPECT_TRUE(
      SameBytes(history + HistoryHeaderBytes("01-02-2003", 1) + database.substr(kRecordSize),
                home.Read("TALLYDAY.HST")));
  const std::vector<CallerRecord> callers = ReadDatabase(home.File("TALLYDAY.DAT"));
  ASSERT_EQ(callers.size(), 1u);
  EXPECT_EQ(callers[0].name, FitText("SECOND CALLER", 21));
}

TEST_F(FullFileSystemTest, FullDiskAtTheBulletinKeepsTheLastOne) {
  fs::create_directory(disk_ / "home");
  Home home(disk_ / "home");
  home.Write("ERROR.LOG", "\r\n");  // a page of its own, with room for a record
  // A bulletin of two pages: the page TALLYDAY.POS leaves is not enough.
  home.AddCallers(40);
  const Home::Files before = home.Snapshot();
  Fill();
  FreeOnePage();
  const ChildEnd end = home.Run();
  ExpectError(home, end, kDiskFull, home.bulletin(), true);
  EXPECT_TRUE(SameBytes(before.bulletin, home.Snapshot().bulletin));
  EXPECT_TRUE(home.Strays().empty());
  ExpectSecondCallerCounted(home, 41);
}

}  // namespace
}  // namespace tally::test
