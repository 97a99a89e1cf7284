#include "logs/pcboard_users.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "daily/caller_record.h"
#include "support/log_builders.h"
#include "support/memory_files.h"
#include "support/recording_files.h"
#include "support/run_fixture.h"

namespace tally {
namespace {

using test::UserRecord;

class PcboardUsersTest : public test::RunFixture {
 protected:
  PcboardUsersTest() { Caller("John Doe"); }

  void Caller(std::string_view name) {
    logName_ = name;
    state_.session.name = name;
    FinishSessionRecord(state_.session);
    state_.session.from = "DALLAS, TX";
  }

  // What the lookup takes from `users` on files that will not map them, so that it reads them in
  // blocks: the city, and the reads it made.
  struct ReadInBlocks {
    std::string city;
    int reads = 0;
  };
  ReadInBlocks LookUpInBlocks(const std::string& users) {
    test::MemoryFiles memory;
    memory.refuseMaps = true;
    memory.Put("USERS", users);
    test::RecordingFiles journal(memory);
    Platform platform{clock_, screen_, journal};
    RunState state(platform);
    state.config.userFilePath = "USERS";
    state.session = state_.session;
    LookUpPcboardUser(state, logName_);
    EXPECT_NE(state.boardFile, nullptr);
    EXPECT_EQ(memory.Get("USERS"), users);
    return {state.session.from, journal.reads["USERS"]};
  }

  std::string logName_;  // the caller's name as the log gave it
};

TEST_F(PcboardUsersTest, TakesTheCityOfTheFirstRecordWithTheName) {
  const std::string mary = UserRecord("MARY ROE", "TULSA, OK");
  const std::string jane = UserRecord("JANE ROE", "AUSTIN, TX");
  const struct {
    std::string what;
    std::string file;
    std::string expected;
  } rows[] = {
      {"record 3", mary + jane + UserRecord("JOHN DOE", "PLANO, TX") + jane,
       "PLANO, TX               "},
      {"absent", mary + jane, "DALLAS, TX"},
      {"lower record of two",
       mary + UserRecord("JOHN DOE", "WACO, TX") + jane + UserRecord("JOHN DOE", "PLANO, TX"),
       "WACO, TX                "},
      {"stored in lower case", UserRecord("john doe", "PLANO, TX"), "PLANO, TX               "},
      {"name not blank-padded", "JOHN DOE" + std::string(13, '\0') + jane.substr(21), "DALLAS, TX"},
      {"short last record", mary + UserRecord("JOHN DOE", "PLANO, TX").substr(0, 399),
       "DALLAS, TX"},
      {"empty", "", "DALLAS, TX"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Mapped (but for the empty file), then read in blocks where the files refuse to map.
    state_.session.from = "DALLAS, TX";
    WriteUsers(row.file);
    LookUpPcboardUser(state_, logName_);
    EXPECT_EQ(state_.session.from, row.expected);
    EXPECT_NE(state_.boardFile, nullptr);
    state_.boardFile.reset();
    state_.session.from = "DALLAS, TX";
    EXPECT_EQ(LookUpInBlocks(row.file).city, row.expected);
  }
}

// The board keeps 25 characters of a name, the database 21. A caller whose name the log gives
// longer than 21 is told by all 25 from another who shares the first 21, as a son from his father.
TEST_F(PcboardUsersTest, ANameOfMoreThanTwentyOneCharactersMatchesOnTwentyFive) {
  const std::string sr = UserRecord("CHRISTOPHER MONTGOMERY SR", "DENVER, CO");
  const std::string jr = UserRecord("Christopher Montgomery Jr", "BOULDER, CO");
  const std::string bare = UserRecord("CHRISTOPHER MONTGOMERY", "GOLDEN, CO");
  // The 21 characters alone, with bytes 22-25 that are no blanks: never a 25-character name.
  const std::string cut = UserRecord("CHRISTOPHER MONTGOMER", "AURORA, CO");
  const struct {
    std::string what;
    std::string caller;
    std::string file;
    std::string expected;
  } rows[] = {
      {"the son after his father", "CHRISTOPHER MONTGOMERY JR", sr + jr,
       "BOULDER, CO             "},
      {"the father before his son, in any case", "christopher montgomery sr", jr + sr,
       "DENVER, CO              "},
      {"22 characters, blank-padded to 25 in the file", "CHRISTOPHER MONTGOMERY", sr + bare,
       "GOLDEN, CO              "},
      {"more than 25 characters: the first 25", "CHRISTOPHER MONTGOMERY JR.", sr + jr,
       "BOULDER, CO             "},
      {"a name the file has under other characters past 21", "CHRISTOPHER MONTGOMERY II",
       sr + jr + cut, "DALLAS, TX"},
      {"21 characters: the first 21 alone, bytes 22-25 not compared", "CHRISTOPHER MONTGOMER",
       sr + jr, "DENVER, CO              "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Caller(row.caller);
    WriteUsers(row.file);
    LookUpPcboardUser(state_, logName_);
    EXPECT_EQ(state_.session.from, row.expected);
    EXPECT_EQ(state_.session.nameKey.size(), kNameWidth) << "the database still keeps 21";
    state_.boardFile.reset();
    state_.session.from = "DALLAS, TX";
    EXPECT_EQ(LookUpInBlocks(row.file).city, row.expected);
  }
}

TEST_F(PcboardUsersTest, CreatesAMissingFileAndLeavesItOpen) {
  state_.screen.row = 10;
  LookUpPcboardUser(state_, logName_);
  EXPECT_EQ(screen_.Text(10, 3), "  \xFE Reading PCBoard's UserFile...");
  EXPECT_EQ(state_.screen.row, 11);
  EXPECT_EQ(state_.currentPath, state_.config.userFilePath);
  EXPECT_EQ(state_.session.from, "DALLAS, TX");
  ASSERT_NE(state_.boardFile, nullptr);
  EXPECT_EQ(state_.boardFile->Size(), 0);
  EXPECT_EQ(std::filesystem::file_size(state_.config.userFilePath), 0u);
}

TEST_F(PcboardUsersTest, ALargeFileIsMappedOnceOrReadInBlocks) {
  // 20,000 users, the caller last: 8 MB mapped in one piece, or read in blocks of whole records.
  std::string file;
  for (int user = 1; user < 20000; ++user) {
    file += UserRecord("USER " + std::to_string(user), "SOMEWHERE");
  }
  const std::string withCaller = file + UserRecord("JOHN DOE", "PLANO, TX");
  WriteUsers(withCaller);
  LookUpPcboardUser(state_, logName_);
  EXPECT_EQ(state_.session.from, "PLANO, TX               ");
  EXPECT_EQ(files_.reads["USERS"], 1);

  // The first block ends with record 160, so a caller there is found in one read.
  for (const int last : {20000, 160, 161}) {
    SCOPED_TRACE(last);
    const ReadInBlocks found = LookUpInBlocks(file.substr(0, std::size_t{400} * (last - 1)) +
                                              UserRecord("john doe", "PLANO, TX"));
    EXPECT_EQ(found.city, "PLANO, TX               ");
    EXPECT_EQ(found.reads, (last - 1) / 160 + 1);
  }
}

// Many callers in one pass, mapped or read in blocks: each gets what a lookup of its own would
// give it, the first record that matches on 21 characters or, for a longer name, on 25.
TEST_F(PcboardUsersTest, ManyCallersInOnePassFindWhatEachLookupFinds) {
  const std::string father = "JOHN JACOB JINGLEHEIMER SR";
  const std::string son = "JOHN JACOB JINGLEHEIMER JR";
  const std::string users = UserRecord("MARY ROE", "TULSA, OK") +
                            UserRecord("john doe", "DALLAS, TX") +
                            UserRecord("JOHN DOE", "PLANO, TX") + UserRecord(son, "HOUSTON, TX") +
                            UserRecord(father, "EL PASO, TX") + std::string(399, 'x');
  const std::vector<std::string> callers = {"John Doe", "Mary Roe", "Kate Morris",
                                            father,     son,        "John Doe"};
  for (const bool blocks : {false, true}) {
    SCOPED_TRACE(blocks ? "read in blocks" : "mapped");
    test::MemoryFiles memory;
    memory.refuseMaps = blocks;
    memory.Put("USERS", users);
    Platform platform{clock_, screen_, memory};
    RunState state(platform);
    state.config.userFilePath = "USERS";
    std::vector<UserName> names;
    std::vector<std::optional<std::string>> expected;
    for (const std::string& caller : callers) {
      state.session = {};
      state.session.name = caller;
      FinishSessionRecord(state.session);
      names.push_back({caller, state.session.nameKey});
      LookUpPcboardUser(state, caller);
      expected.push_back(state.session.from.empty() ? std::nullopt
                                                    : std::optional(state.session.from));
    }
    EXPECT_EQ(FindPcboardCities(state, names), expected);
    EXPECT_EQ(expected[0], std::optional<std::string>(FitText("DALLAS, TX", 24)));
    EXPECT_EQ(expected[2], std::nullopt);
    EXPECT_NE(expected[3], expected[4]);
  }
}

}  // namespace
}  // namespace tally
