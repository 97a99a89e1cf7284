// Whole runs of the built programs on a board that keeps a history, across day changes: a history
// the board's user may not write (as a sysop makes it when the manual's line is typed as root)
// never stops the day, and a history cut in its last block keeps its whole records, for the
// reports and for the next append. The days are set back in TALLYDAY.DAT's header, as a day
// that is over; the calls are today's, on this machine's clock.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "binary/child_posix.h"
#include "binary/sample_board.h"
#include "daily/caller_record.h"
#include "support/byte_diff.h"
#include "support/daily_fixture.h"
#include "support/reachable_folder_posix.h"
#include "support/temp_dir.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSquare = "\xE2\x96\xA0";  // the status lines' square, as UTF-8

std::string Caller(std::string_view name) {
  return EncodeCallerRecord({.name = std::string(name), .from = "Tulsa, OK", .calls = 1});
}

// TALLYDAY.DAT's bytes with the day of its header set to `date` (mm-dd-yyyy): a day that is over.
std::string OfDay(std::string database, std::string_view date) {
  database.replace(kHeaderDateOffset, kHeaderDateWidth, date);
  return database;
}

// A PCBoard home in `folder`, its files owned by the board's user (`user`, when the tests run as
// root and so must run the program as another user).
class BoardHome {
 public:
  BoardHome(fs::path folder, std::optional<ChildSetup> user)
      : folder_(std::move(folder)), user_(user) {
    fs::create_directories(folder_);
    Write("TALLYDAY.USR", "");
    Write("USERS", std::string(400, ' '));
    Write("TALLYDAY.CFG", ConfigText(Board::Pcboard, File("WHOTODAY"), File("USERS")));
    Write("CALLER", "");
    GiveToTheBoardsUser(folder_);
  }

  std::string File(std::string_view name) const { return (folder_ / name).string(); }
  std::string Read(std::string_view name) const { return ReadFile(folder_ / name); }
  bool Exists(std::string_view name) const { return fs::exists(folder_ / name); }
  // Writes a file that the board's user owns.
  void Write(std::string_view name, std::string_view bytes) const {
    WriteFile(folder_ / name, bytes);
    GiveToTheBoardsUser(folder_ / name);
  }
  // TALLYDAY.DAT set by hand, with TALLYDAY.POS deleted, as a sysop does who edits it.
  void WriteDatabase(std::string_view bytes) const {
    Write("TALLYDAY.DAT", bytes);
    fs::remove(folder_ / "TALLYDAY.POS");
  }
  // Writes a file as the sysop makes it: owned by root, or (not run as root) read only.
  void WriteAsTheSysop(std::string_view name, std::string_view bytes) const {
    WriteFile(folder_ / name, bytes);
    if (!user_->user)
      fs::permissions(folder_ / name, fs::perms::owner_read | fs::perms::group_read);
  }
  // Lets the board's user write `name`, as `chown bbs:bbs` or `chmod u+w` does.
  void MakeWritable(std::string_view name) const {
    fs::permissions(folder_ / name, fs::perms::owner_write, fs::perm_options::add);
    GiveToTheBoardsUser(folder_ / name);
  }

  // A call of `name` ends, and the board runs the program after it.
  ChildEnd CallEnds(std::string_view name, int minuteOfDay) const {
    std::ofstream(folder_ / "CALLER", std::ios::binary | std::ios::app)
        << CallLines(Board::Pcboard, {.name = std::string(name), .minuteOfDay = minuteOfDay}, 1);
    return RunChild(TALLYDAY_BINARY, {folder_.string(), File("CALLER")}, *user_);
  }
  // tallyday-report with `arguments` after the home folder.
  ChildEnd Report(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all = {folder_.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunChild(TALLYDAY_REPORT_BINARY, all, *user_);
  }

 private:
  void GiveToTheBoardsUser(const fs::path& path) const {
    if (user_->user) {
      EXPECT_EQ(chown(path.c_str(), *user_->user, *user_->group), 0) << path;
    }
  }

  fs::path folder_;
  std::optional<ChildSetup> user_;
};

// The board's user: the tests' own, or nobody when they run as root (for whom no permission
// holds). Nothing when there is no such user.
std::optional<ChildSetup> BoardsUser() {
  if (geteuid() != 0) return ChildSetup{};
  const passwd* nobody = getpwuid(65534);
  if (nobody == nullptr) return std::nullopt;
  return ChildSetup{.user = nobody->pw_uid, .group = nobody->pw_gid};
}

bool Says(const ChildEnd& end, std::string_view status) {
  return end.output.find(std::string(kSquare) + std::string(status) + "\n") != std::string::npos;
}

// The JSON document's days and their callers, in its order: each "date" and each "name".
std::vector<std::string> DatesAndNames(const std::string& json) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while (true) {
    const std::size_t date = json.find("\"date\": \"", at);
    const std::size_t name = json.find("{\"name\": \"", at);
    const std::size_t next = std::min(date, name);
    if (next == std::string::npos) break;
    const std::size_t start = json.find('"', json.find(':', next)) + 1;
    const std::size_t end = json.find('"', start);
    found.push_back(json.substr(start, end - start));
    at = end;
  }
  return found;
}

class HistoryDayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    user_ = BoardsUser();
    if (!user_) GTEST_SKIP() << "running as root, and there is no user nobody to be the board's";
    fs::path parent = fs::temp_directory_path();
    if (user_->user) {
      const User user{*user_->user, *user_->group};
      const fs::path programs = fs::path(TALLYDAY_BINARY).parent_path();
      if (!CanReach(user, programs)) {
        GTEST_SKIP() << "the board's user cannot reach the built programs in " << programs;
      }
      const std::optional<fs::path> reachable = TempParentFor(user);
      if (!reachable) GTEST_SKIP() << NoFolderItCanReach();
      parent = *reachable;
    }
    dir_.emplace(parent);
    // The board's user must reach its home through the test's folder.
    fs::permissions(dir_->path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    board_.emplace(dir_->path() / "board", user_);
  }

  std::optional<TempDir> dir_;
  std::optional<ChildSetup> user_;
  std::optional<BoardHome> board_;
};

TEST_F(HistoryDayTest, AHistoryTheBoardsUserCannotWriteAcrossADayChangeThenMadeWritable) {
  BoardHome& board = *board_;
  const std::string earlier = HistoryHeaderBytes("01-01-2003", 1) + Caller("EARLIER CALLER");
  board.WriteAsTheSysop("TALLYDAY.HST", earlier);
  const std::string dec02 = HeaderBytes("01-02-2003") + Caller("MORNING CALLER");
  board.WriteDatabase(dec02);
  const std::string hst = board.File("TALLYDAY.HST");

  // The first call of a new day: the finished day waits, the call is counted, the run says so.
  const ChildEnd first = board.CallEnds("SECOND CALLER", 600);
  if (first.status == 126 || first.status == 127) GTEST_SKIP() << "cannot run as the board's user";
  EXPECT_EQ(first.status, 0);
  EXPECT_TRUE(Says(first, " History File Error 70: 01-02-2003 waits in TALLYDAY.HSP..."))
      << first.output;
  EXPECT_TRUE(Says(first, " Done.  Exiting TallyDay...")) << first.output;
  EXPECT_TRUE(SameBytes(earlier, board.Read("TALLYDAY.HST")));
  const std::string waiting = HistoryHeaderBytes("01-02-2003", 1) + Caller("MORNING CALLER");
  EXPECT_TRUE(SameBytes(waiting, board.Read("TALLYDAY.HSP")));
  std::vector<CallerRecord> callers = ReadDatabase(board.File("TALLYDAY.DAT"));
  ASSERT_EQ(callers.size(), 1u);
  EXPECT_EQ(callers[0].name, FitText("SECOND CALLER", 21));
  EXPECT_EQ(BulletinRows(board.Read("WHOTODAY")), 1u);
  const std::string record = "  Error in TallyDay:  70\r\nPermission Denied:  " + hst + "\r\n";
  const std::string log = board.Read("ERROR.LOG");
  EXPECT_TRUE(log.ends_with(record) && log.size() == 40 + 2 + 19 + record.size()) << log;

  // The reports see the waiting day.
  const ChildEnd json = board.Report({"json", "-o", board.File("CALLERS.JSON")});
  EXPECT_EQ(json.status, 0) << json.output;
  const std::vector<std::string> days = DatesAndNames(board.Read("CALLERS.JSON"));
  EXPECT_EQ(
      std::vector<std::string>(days.begin() + 2, days.end()),
      (std::vector<std::string>{"2003-01-02", "MORNING CALLER", "2003-01-01", "EARLIER CALLER"}));

  // The same day goes on as without a history: nothing more is tried, written or said.
  const ChildEnd second = board.CallEnds("THIRD CALLER", 660);
  EXPECT_EQ(second.output.find("History"), std::string::npos) << second.output;
  EXPECT_TRUE(SameBytes(waiting, board.Read("TALLYDAY.HSP")));
  EXPECT_EQ(board.Read("ERROR.LOG"), log);

  // Made writable, the history takes the waiting day at the next day change, before that day.
  board.MakeWritable("TALLYDAY.HST");
  const std::string dec03 = OfDay(board.Read("TALLYDAY.DAT"), "01-03-2003");
  board.WriteDatabase(dec03);
  const ChildEnd third = board.CallEnds("FOURTH CALLER", 720);
  EXPECT_TRUE(Says(third, " Adding 2 Days, 01-02-2003 to 01-03-2003, to the History File..."))
      << third.output;
  EXPECT_TRUE(Says(third, " Done.  Exiting TallyDay...")) << third.output;
  EXPECT_TRUE(
      SameBytes(earlier + waiting + HistoryHeaderBytes("01-03-2003", 2) + dec03.substr(kRecordSize),
                board.Read("TALLYDAY.HST")));
  EXPECT_EQ(board.Read("TALLYDAY.HSP"), "");
  callers = ReadDatabase(board.File("TALLYDAY.DAT"));
  ASSERT_EQ(callers.size(), 1u);
  EXPECT_EQ(callers[0].name, FitText("FOURTH CALLER", 21));
  EXPECT_EQ(board.Read("ERROR.LOG"), log);
}

TEST_F(HistoryDayTest, AHistoryCutInItsLastBlockReadByAReportThenAppendedTo) {
  BoardHome& board = *board_;
  const std::string hst = board.File("TALLYDAY.HST");
  const std::string jan01 = HistoryHeaderBytes("01-01-2003", 1) + Caller("ANN");
  // The 2nd had three callers; the file ends 45 bytes into the third.
  const std::string cut = HistoryHeaderBytes("01-02-2003", 3) + Caller("BOB") + Caller("CAROL") +
                          Caller("DAN").substr(0, 20);
  const std::string said =
      hst + ": the day 01-02-2003 at byte 130 is cut 45 bytes short: 2 of its 3 callers are whole";
  const struct {
    const char* what;
    std::string database;             // TALLYDAY.DAT: the day after the 2nd, or the 2nd itself
    std::vector<std::string> before;  // the report's days and names before the run
    std::string kept;                 // the 2nd as the history keeps it after the run
    std::string adding;
  } rows[] = {
      {"TALLYDAY.DAT holds the day after",
       HeaderBytes("01-03-2003") + Caller("EVE"),
       {"2003-01-03", "EVE", "2003-01-02", "BOB", "CAROL", "2003-01-01", "ANN"},
       HistoryHeaderBytes("01-02-2003", 2) + Caller("BOB") + Caller("CAROL") +
           HistoryHeaderBytes("01-03-2003", 1) + Caller("EVE"),
       " Adding 01-03-2003 to the History File..."},
      // A power cut during the append of the 2nd: the database was not emptied, and the block is
      // written again whole.
      {"TALLYDAY.DAT still holds that day",
       HeaderBytes("01-02-2003") + Caller("BOB") + Caller("CAROL") + Caller("DAN"),
       {"2003-01-02", "BOB", "CAROL", "DAN", "2003-01-01", "ANN"},
       HistoryHeaderBytes("01-02-2003", 3) + Caller("BOB") + Caller("CAROL") + Caller("DAN"),
       " Adding 01-02-2003 to the History File..."},
  };
  int minute = 600;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(board.File("ERROR.LOG"));
    board.Write("TALLYDAY.HST", jan01 + cut);
    board.WriteDatabase(row.database);

    // The report shows the whole records, names the day and the bytes cut, and exits with 2.
    const ChildEnd report = board.Report({"json", "-o", board.File("CALLERS.JSON")});
    EXPECT_EQ(report.status, 2);
    EXPECT_EQ(report.output, "tallyday-report: " + said + "\n");
    EXPECT_EQ(DatesAndNames(board.Read("CALLERS.JSON")), row.before);

    // The next append keeps them, and the run says what it met.
    const ChildEnd run = board.CallEnds("SECOND CALLER", minute++);
    EXPECT_TRUE(Says(run, " TALLYDAY.HST is damaged: see ERROR.LOG...")) << run.output;
    EXPECT_TRUE(Says(run, row.adding)) << run.output;
    EXPECT_TRUE(Says(run, " Done.  Exiting TallyDay...")) << run.output;
    EXPECT_TRUE(SameBytes(jan01 + row.kept, board.Read("TALLYDAY.HST")));
    const std::string log = board.Read("ERROR.LOG");
    EXPECT_TRUE(log.ends_with("  Error in TallyDay:  59\r\n" + said + "\r\n")) << log;

    // Whole again: the report says nothing and exits with 0.
    const ChildEnd after = board.Report({"json", "-o", board.File("CALLERS.JSON")});
    EXPECT_EQ(after.status, 0);
    EXPECT_EQ(after.output, "");
    std::vector<std::string> days = DatesAndNames(board.Read("CALLERS.JSON"));
    ASSERT_GE(days.size(), 2u);
    EXPECT_EQ(days[1], "SECOND CALLER");
    days.erase(days.begin(), days.begin() + 2);
    EXPECT_EQ(days, row.before);
  }
}

}  // namespace
}  // namespace tally::test
