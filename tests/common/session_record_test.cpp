#include "common/session_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/failure.h"

namespace tally {
namespace {

TEST(SessionRecordTest, FinishingCutsTheNameAndSetsTheKey) {
  const struct {
    std::string name;
    std::string expectedName;
    std::string expectedKey;
  } rows[] = {
      {"", "", std::string(21, ' ')},
      {"John Doe", "John Doe", "JOHN DOE             "},
      {"Bartholomew Q. Longname-Smythe", "Bartholomew Q. Longna", "BARTHOLOMEW Q. LONGNA"},
      {"J\x81rgen", "J\x81rgen", "J\x9ARGEN               "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SessionRecord session;
    session.name = row.name;
    FinishSessionRecord(session);
    EXPECT_EQ(session.name, row.expectedName);
    EXPECT_EQ(session.nameKey, row.expectedKey);
    EXPECT_EQ(MakeNameKey(row.name), row.expectedKey);
  }
}

TEST(SessionRecordTest, OnlyAFoundCallOfTodayIsMerged) {
  const struct {
    bool sessionFound;
    bool notToday;
    bool expected;
  } rows[] = {
      {false, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.sessionFound << "/" << row.notToday);
    SessionRecord session;
    session.sessionFound = row.sessionFound;
    session.notToday = row.notToday;
    EXPECT_EQ(HasSessionOfToday(session), row.expected);
  }
}

}  // namespace
}  // namespace tally
