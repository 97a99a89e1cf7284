#include "daily/log_positions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "daily/caller_record.h"
#include "platform/paths.h"
#include "support/byte_diff.h"
#include "support/daily_fixture.h"
#include "support/memory_files.h"
#include "support/screen_model.h"

namespace tally {
namespace {

using test::SameBytes;

const LogPosition kNode1{.log = "C:\\PCB\\CALLER1", .end = 300, .check = std::string(256, '*')};
const LogPosition kNode2{.log = "/SRV/BBS/WC30/ACTIVITY.002", .end = 5, .check = "ab\r\n\x1A"};

std::string Check(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return hex;
}

const std::string kKey = "JOHN DOE             ";
const std::string kOtherKey = "MARY ROE             ";
const std::string kThirdKey = "KATE MORRIS          ";
const LastCounted kLast{.day = "12-22-2026", .time = "09:20", .names = {kKey, kOtherKey}};

// The file of a run of node 2 that moved its log from 3 to 5, beside node 1's.
const PositionFile kFile{.databaseAfter = 0x0123456789abcdefu,
                         .databaseBefore = 0xfedcba9876543210u,
                         .logs = {kNode2, kNode1},
                         .moved = true,
                         .was = LogPosition{.log = kNode2.log, .end = 3, .check = "ab\r"}};
const std::string kText =
    "TallyDay positions 1\r\n"
    "database 0123456789abcdef from fedcba9876543210\r\n"
    "log 5 " +
    Check("ab\r\n\x1A") +
    " /SRV/BBS/WC30/ACTIVITY.002\r\n"
    "was 3 " +
    Check("ab\r") +
    "\r\n"
    "log 300 " +
    Check(std::string(256, '*')) + " C:\\PCB\\CALLER1\r\n";

TEST(LogPositionsTest, TheFileIsWrittenAsDocumentedAndReadBack) {
  EXPECT_TRUE(SameBytes(kText, FormatPositions(kFile)));
  EXPECT_EQ(ParsePositions(kText), kFile);
  // A file whose writer moved no log (a log path the file cannot hold), and one of no logs.
  PositionFile still = kFile;
  still.moved = false;
  still.was.reset();
  EXPECT_EQ(ParsePositions(FormatPositions(still)), still);
  const PositionFile none{.databaseAfter = 1, .databaseBefore = 2};
  EXPECT_EQ(FormatPositions(none),
            "TallyDay positions 1\r\ndatabase 0000000000000001 from 0000000000000002\r\n");
  EXPECT_EQ(ParsePositions(FormatPositions(none)), none);
  // A log that had no position before the run.
  PositionFile first = kFile;
  first.was.reset();
  EXPECT_NE(FormatPositions(first).find("\r\nwas none\r\n"), std::string::npos);
  EXPECT_EQ(ParsePositions(FormatPositions(first)), first);
  // The last calls counted, after the position they belong to; a log that stood at its start.
  PositionFile last = kFile;
  last.logs[0].last = kLast;
  last.logs[1].last = LastCounted{.day = "12-21-2026", .time = "2310 ", .names = {kKey}};
  last.was = LogPosition{.log = kNode2.log, .last = LastCounted{kLast.day, kLast.time, {kKey}}};
  const std::string text = FormatPositions(last);
  EXPECT_NE(text.find(" /SRV/BBS/WC30/ACTIVITY.002\r\nlast 12-22-2026 " + Check("09:20") + " " +
                      Check(kKey) + " " + Check(kOtherKey) + "\r\nwas 0 \r\nlast 12-22-2026 "),
            std::string::npos)
      << text;
  EXPECT_EQ(ParsePositions(text), last);
}

// When a call ended after the last counted: a later day, a later minute, or the same minute by a
// caller not counted in it.
TEST(LogPositionsTest, TheLastCallCountedTellsTheCallsAfterIt) {
  const struct {
    const char* day;
    const char* time;
    const std::string& key;
    bool after;
  } rows[] = {
      {"12-22-2026", "09:21", kKey, true},       {"12-22-2026", "09:19", kOtherKey, false},
      {"12-23-2026", "00:01", kKey, true},       {"12-21-2026", "23:59", kOtherKey, false},
      {"01-01-2027", "00:00", kKey, true},       {"12-22-2026", "09:20", kKey, false},
      {"12-22-2026", "09:20", kOtherKey, false}, {"12-22-2026", "09:20", kThirdKey, true},
      {"12-32-2026", "09:21", kThirdKey, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.day) + " " + row.time);
    EXPECT_EQ(IsAfter(kLast, row.day, row.time, row.key), row.after);
  }
  // Counting a call of the same minute adds its caller; a later one starts anew; an earlier one
  // changes nothing.
  EXPECT_EQ(CountedAfter(kLast, "12-22-2026", "09:20", kThirdKey).names,
            (std::vector<std::string>{kKey, kOtherKey, kThirdKey}));
  EXPECT_EQ(CountedAfter(kLast, "12-22-2026", "09:21", kThirdKey),
            (LastCounted{"12-22-2026", "09:21", {kThirdKey}}));
  EXPECT_EQ(CountedAfter(kLast, "12-22-2026", "09:19", kThirdKey), kLast);
  EXPECT_EQ(CountedAfter(std::nullopt, "12-22-2026", "1431", kKey),
            (LastCounted{"12-22-2026", "1431 ", {kKey}}));
}

TEST(LogPositionsTest, AnythingButWhatTheProgramWritesIsDamaged) {
  const auto replaced = [](std::string_view from, std::string_view to) {
    std::string text = kText;
    return text.replace(text.find(from), from.size(), to);
  };
  std::string tooMany =
      "TallyDay positions 1\r\ndatabase 0000000000000001 from 0000000000000002\r\n";
  for (std::size_t i = 0; i <= kMostLogPositions; ++i) {
    tooMany += "log 1 2a /LOG" + std::to_string(i) + "\r\n";
  }
  const struct {
    const char* what;
    std::string text;
  } rows[] = {
      {"empty", ""},
      {"the magic line alone", "TallyDay positions 1\r\n"},
      {"another version", replaced("positions 1", "positions 2")},
      {"no last line end", kText.substr(0, kText.size() - 2)},
      {"LF line ends", replaced("\r\n", "\n")},
      {"a CR inside a line", replaced(" /SRV", "\r/SRV")},
      {"a fingerprint in capitals", replaced("0123456789abcdef", "0123456789ABCDEF")},
      {"a fingerprint of 15 digits", replaced("0123456789abcdef", "123456789abcdef")},
      {"no 'from'", replaced(" from ", " form ")},
      {"a position of 0", replaced("log 5 ", "log 0 ")},
      {"a leading zero", replaced("log 5 ", "log 05 ")},
      {"a sign", replaced("log 5 ", "log +5 ")},
      // A number reader would take it for 0, whose check holds no byte.
      {"a minus sign", replaced("log 5 " + Check("ab\r\n\x1A"), "log -0 ")},
      {"a position past 64 bits", replaced("log 5 ", "log 9223372036854775808 ")},
      {"fewer bytes than the position asks",
       replaced("log 5 " + Check("ab\r\n\x1A"), "log 5 6162")},
      {"more than 256 bytes", replaced("log 300 ", "log 300 2a")},
      {"an odd number of digits", replaced(Check("ab\r"), Check("ab\r") + "0")},
      {"a digit that is not hexadecimal", replaced(Check("ab\r"), "6162g0")},
      {"no path", replaced(" /SRV/BBS/WC30/ACTIVITY.002", "")},
      {"a path in lower case", replaced("/SRV/BBS", "/srv/bbs")},
      {"a path twice", replaced("C:\\PCB\\CALLER1", "/SRV/BBS/WC30/ACTIVITY.002")},
      {"'was' after the second log",
       replaced("was 3 " + Check("ab\r") + "\r\n", "") + "was none\r\n"},
      {"'was' with a path", replaced("was 3 " + Check("ab\r"), "was 3 " + Check("ab\r") + " /X")},
      {"a line of another kind", replaced("log 300", "pos 300")},
      {"a 'last' line first",
       replaced("log 5 ", "last 12-22-2026 " + Check("09:20") + " " + Check(kKey) + "\r\nlog 5 ")},
      {"a 'last' line of no date", replaced("\r\nwas 3", "\r\nlast 12-32-2026 " + Check("09:20") +
                                                             " " + Check(kKey) + "\r\nwas 3")},
      {"a 'last' line without a name",
       replaced("\r\nwas 3", "\r\nlast 12-22-2026 " + Check("09:20") + "\r\nwas 3")},
      {"a 'last' line with a short name",
       replaced("\r\nwas 3",
                "\r\nlast 12-22-2026 " + Check("09:20") + " " + Check("JOHN") + "\r\nwas 3")},
      {"two 'last' lines",
       replaced("\r\nwas 3", "\r\nlast 12-22-2026 " + Check("09:20") + " " + Check(kKey) +
                                 "\r\nlast 12-22-2026 " + Check("09:20") + " " + Check(kKey) +
                                 "\r\nwas 3")},
      {"a 'log' position of 0", replaced("log 300 " + Check(std::string(256, '*')), "log 0 ")},
      {"more logs than the file keeps", tooMany},
      {"longer than the file can be", kText + std::string(kMostPositionsBytes, 'x') + "\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_FALSE(IsWellFormedPositions(row.text));
  }
  EXPECT_TRUE(IsWellFormedPositions(kText));
}

// Which positions hold, by what TALLYDAY.DAT holds now: the writer's merge on disk, or not yet.
TEST(LogPositionsTest, TheDatabaseTellsWhetherTheLastMergeReachedTheDisk) {
  const std::string before = test::HeaderBytes("12-22-2026");
  const std::string after = before + test::RecordBytes({.name = "JOHN DOE", .calls = 1});
  PositionFile file = kFile;
  file.databaseAfter = DatabaseFingerprint(after);
  file.databaseBefore = DatabaseFingerprint(before);
  const LogPosition wasThere = *kFile.was;
  PositionFile firstPosition = file;
  firstPosition.was.reset();
  PositionFile stood = file;
  stood.moved = false;
  const struct {
    const char* what;
    const PositionFile& file;
    std::string database;
    std::optional<std::vector<LogPosition>> logs;
  } rows[] = {
      {"the merge is on disk", file, after, std::vector<LogPosition>{kNode2, kNode1}},
      {"the database as the writer found it", file, before,
       std::vector<LogPosition>{wasThere, kNode1}},
      {"emptied for a new day, nothing written after", file, "",
       std::vector<LogPosition>{wasThere, kNode1}},
      {"the log had no position before", firstPosition, before, std::vector<LogPosition>{kNode1}},
      {"the writer moved no log", stood, before, std::vector<LogPosition>{kNode2, kNode1}},
      {"something else changed the database", file, after + after, std::nullopt},
      {"one byte of the database changed", file, after.substr(0, after.size() - 1) + "x",
       std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(SettledPositions(row.file, row.database), row.logs);
  }
}

// Read and written under the run's lock, through its files; a missing file is no position.
TEST(LogPositionsTest, ReadsWhatItWritesAndTellsMissingDamagedAndOtherDatabases) {
  test::MemoryFiles files;
  test::ScreenModel screen;
  platform::SystemClock clock;
  Platform platform{clock, screen, files};
  RunState state(platform);
  state.homeDir = "HOME";
  const std::string databasePath = platform::HomeFile("HOME", "TALLYDAY.DAT");
  const std::string path = platform::HomeFile("HOME", "TALLYDAY.POS");
  state.currentPath = databasePath;
  const std::string database = test::HeaderBytes("12-22-2026");
  state.databaseBytes = database;
  EXPECT_EQ(ReadPositions(state).found, PositionsRead::Found::Nothing);

  PositionFile file = kFile;
  file.databaseAfter = DatabaseFingerprint(database);
  WritePositions(state, file);
  EXPECT_EQ(state.currentPath, databasePath);
  // Made anew: the text in the first of two slots of 1 KiB, the second empty.
  const std::string made = files.Get(path).value_or("");
  EXPECT_EQ(made.size(), 2048u);
  EXPECT_TRUE(made.starts_with("TallyDay positions 2 1 " +
                               std::to_string(FormatPositions(file).size()) + " "));
  EXPECT_EQ(ParsePositions(made), file);
  const PositionsRead read = ReadPositions(state);
  EXPECT_EQ(read.found, PositionsRead::Found::Positions);
  EXPECT_EQ(read.logs, file.logs);
  EXPECT_EQ(read.slots, (PositionSlots{.capacity = 1024, .older = 1, .sequence = 1}));
  EXPECT_EQ(state.currentPath, databasePath);

  // Then in place, slot after slot; a slot a cut tore is no slot, and the other is read.
  PositionFile second = file;
  second.logs.pop_back();
  WritePositions(state, second, read.slots);
  const std::string rewritten = files.Get(path).value_or("");
  EXPECT_EQ(rewritten.size(), 2048u);
  EXPECT_EQ(ParsePositions(rewritten), second);
  const PositionSlots slots = SlotsOf(rewritten);
  EXPECT_EQ(slots, (PositionSlots{.capacity = 1024, .older = 0, .sequence = 2}));
  std::string torn = rewritten;
  torn[1024 + 100] ^= 1;
  EXPECT_EQ(ParsePositions(torn), file);
  std::fill(torn.begin(), torn.begin() + 1024, '\0');
  EXPECT_EQ(ParsePositions(torn), std::nullopt);
  // Cut short or grown, it is no file of slots, even where a whole slot stands in it.
  for (const std::string& changed :
       {rewritten.substr(0, rewritten.size() - 2), rewritten + "xx", rewritten.substr(0, 1536)}) {
    EXPECT_EQ(ParsePositions(changed), std::nullopt) << changed.size();
    EXPECT_EQ(SlotsOf(changed), PositionSlots{});
  }
  // A file of the text alone, as an earlier version wrote it, is read, and made anew at the write.
  files.Put(path, FormatPositions(file));
  EXPECT_EQ(ReadPositions(state).logs, file.logs);
  EXPECT_EQ(ReadPositions(state).slots, PositionSlots{});

  state.databaseBytes = database + database;
  EXPECT_EQ(ReadPositions(state).found, PositionsRead::Found::OtherDatabase);
  // Only the log the writer moved depends on a merge the database does not show.
  EXPECT_EQ(ReadPositions(state).logs, std::vector<LogPosition>{kNode1});
  files.Put(path, "TallyDay positions 1\r\n");
  EXPECT_EQ(ReadPositions(state).found, PositionsRead::Found::Damaged);
  EXPECT_TRUE(ReadPositions(state).logs.empty());
}

// A merge's write torn by a cut: each 512-byte sector of it old or new, at the old size or the
// new. Every such state is redone to the database the merge left; a change of any other kind (a
// byte that is neither, a size that is neither) is not taken for one.
TEST(LogPositionsTest, AWriteTornByACutIsRedoneAndNothingElseIs) {
  // Seven records: the new caller's record runs from 455 over the sector's end at 512.
  std::string before = test::HeaderBytes("12-22-2026");
  for (int i = 0; i < 6; ++i) before += EncodeCallerRecord({.name = "CALLER " + std::to_string(i)});
  const std::string record = EncodeCallerRecord(
      {.name = "GREG HALL", .calls = 1, .downloads = 3, .carrierDropped = 1, .newUser = 1});
  const std::string after = before + record;
  ASSERT_LT(before.size(), 512u);
  ASSERT_GT(after.size(), 512u);
  const PositionFile file{.databaseAfter = DatabaseFingerprint(after),
                          .databaseBefore = DatabaseFingerprint(before),
                          .redo = RedoImage{.size = static_cast<std::int64_t>(after.size()),
                                            .offset = static_cast<std::int64_t>(before.size()),
                                            .bytes = record,
                                            .sizeBefore = static_cast<std::int64_t>(before.size())},
                          .logs = {kNode1}};
  EXPECT_EQ(ParsePositions(FormatPositions(file)), file);
  int torn = 0;
  for (const bool firstNew : {false, true}) {
    for (const bool secondNew : {false, true}) {
      for (const bool grown : {false, true}) {
        std::string state = after;
        if (!firstNew) std::fill(state.begin() + before.size(), state.begin() + 512, '\0');
        if (!secondNew) std::fill(state.begin() + 512, state.end(), '\0');
        if (!grown) state.resize(before.size());
        SCOPED_TRACE(state.size());
        if (state == before || state == after) continue;
        ++torn;
        EXPECT_EQ(SettledPositions(file, state), std::nullopt);
        EXPECT_EQ(RedoneDatabase(file, state), after);
      }
    }
  }
  EXPECT_EQ(torn, 3);
  std::string byHand = after;
  byHand[before.size() + 30] = 'x';
  EXPECT_EQ(RedoneDatabase(file, byHand), std::nullopt);
  EXPECT_EQ(RedoneDatabase(file, after + "x"), std::nullopt);
  std::string earlier = after;
  earlier[kRecordSize + 3] = 'x';  // outside the write
  EXPECT_EQ(RedoneDatabase(file, earlier), std::nullopt);
  PositionFile without = file;
  without.redo.reset();
  EXPECT_EQ(RedoneDatabase(without, after.substr(0, 500)), std::nullopt);
}

}  // namespace
}  // namespace tally
