#include "logs/exclusion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/failure.h"
#include "platform/paths.h"
#include "support/run_fixture.h"

namespace tally {
namespace {

using ExclusionTest = test::RunFixture;

TEST(ReadExclusionItemTest, ReadsTheFirstItemOnly) {
  const struct {
    std::string input;
    std::string expected;
  } rows[] = {
      {"JOHN DOE, JANE ROE\r\n", "JOHN DOE"},
      {"\"DOE, JOHN\", JANE ROE\r\n", "DOE, JOHN"},
      {"\"  A, B \"\r\n", "  A, B "},
      {"\"UNCLOSED\r\nNEXT", "UNCLOSED\r\nNEXT"},
      {" \t\n  JOHN DOE   \r\nJANE ROE\r\n", "JOHN DOE"},
      {"JOHN DOE\nJANE ROE\n", "JOHN DOE"},
      {"JOHN DOE\x1A", "JOHN DOE"},
      {"JOHN DOE", "JOHN DOE"},
      {"JOHN DOE\t \r\n", "JOHN DOE\t"},
      {"", ""},
      {"\x1AJOHN DOE", ""},
      {"\r\nJOHN DOE\r\n", ""},
      {",JOHN DOE", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(ReadExclusionItem(row.input), row.expected);
  }
}

TEST_F(ExclusionTest, ExcludesOnlyTheFullNameInAnyCase) {
  const std::string thirty = "Bartholomew Q. Longname-Smythe";
  const std::string blanks(5000, ' ');  // more than one block of the file
  const struct {
    std::string file;
    std::string name;
    bool excluded;
  } rows[] = {
      {"JOHN DOE, JANE ROE\r\n", "John Doe", true},
      {"JOHN DOE, JANE ROE\r\n", "Jane Roe", false},
      {"\"DOE, JOHN\"\r\n", "DOE, JOHN", true},
      {"\"DOE, JOHN\"\r\n", "DOE", false},
      {"JOHN DOE\n", "JOHN DOE", true},
      {"JOHN DOE\x1A", "JOHN DOE", true},
      {"   john doe   \r\n", "JOHN DOE", true},
      {blanks + "JOHN DOE" + blanks + "\r\n", "JOHN DOE", true},
      {"JOHN DOE\r\n", "JOHN DOE JR", false},
      {"JOHN\r\n", "JOHN DOE", false},
      {thirty.substr(0, 21) + "\r\n", thirty, false},
      {thirty + "\r\n", thirty, true},
      {"j\x81rgen\r\n", "J\x9Argen", true},
      {"", "JOHN DOE", false},
      {"\x1AJOHN DOE\r\n", "JOHN DOE", false},
      {"\r\n", "", false},
      // An item that runs past the first read of the file is read whole.
      {std::string(100 * 1024, ' ') + "JOHN DOE\r\n", "JOHN DOE", true},
      {"\"" + std::string(100 * 1024, 'J') + "\"", std::string(100 * 1024, 'J'), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file.substr(0, 40) + " / " + row.name);
    WriteExclusion(row.file);
    state_.screen.row = 9;
    EXPECT_EQ(CheckExclusion(state_, row.name) == Flow::EndRun, row.excluded);
    EXPECT_EQ(state_.currentPath, platform::HomeFile(state_.homeDir, "TALLYDAY.USR"));
    EXPECT_EQ(state_.screen.row, row.excluded ? 10 : 9);
  }
}

TEST_F(ExclusionTest, ShowsTheExclusionLineWithTheNameAsTheLogGaveIt) {
  WriteExclusion("JOHN DOE\r\n");
  state_.screen.row = 10;
  ASSERT_EQ(CheckExclusion(state_, "John Doe"), Flow::EndRun);
  EXPECT_EQ(screen_.Text(10), "    \xFE Excluding John Doe from the Callers Bulletin...");
  EXPECT_EQ(screen_.ColorAt(10, 5), 15);
  EXPECT_EQ(screen_.ColorAt(10, 7), 14);
  EXPECT_EQ(screen_.ColorAt(10, 17), 13);
  EXPECT_EQ(screen_.ColorAt(10, 25), 14);
  EXPECT_EQ(state_.screen.row, 11);
}

TEST_F(ExclusionTest, ReadsOnlyTheBlocksOfTheFirstItem) {
  const std::string rest(1 << 20, 'X');
  for (const std::string& file : {"JOHN DOE\r\n" + rest, rest}) {
    files_.reads.clear();
    WriteExclusion(file);
    EXPECT_EQ(CheckExclusion(state_, "JOHN DOE"), file == rest ? Flow::Continue : Flow::EndRun);
    EXPECT_EQ(files_.reads["TALLYDAY.USR"], 1);
  }
}

TEST_F(ExclusionTest, AMissingFileIsNotFound) {
  std::filesystem::remove(dir_.File("TALLYDAY.USR"));
  EXPECT_EQ(test::FailureCode([&] { CheckExclusion(state_, "JOHN DOE"); }),
            platform::kFileNotFound);
  EXPECT_EQ(state_.currentPath, platform::HomeFile(state_.homeDir, "TALLYDAY.USR"));
}

}  // namespace
}  // namespace tally
