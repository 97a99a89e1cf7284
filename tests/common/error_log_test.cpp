/*
 * Checks the exact bytes of an error record: a rule, the time with the error code, and the
 * message, each ended by CR LF.
 */
#include "common/error_log.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(ErrorLogTest, RecordIsThreeLines) {
  const platform::LocalTime now{1995, 3, 5, 23, 59, 7};
  EXPECT_EQ(ErrorRecord(53, "File C:\\SC\\TALLYDAY.CFG not found", now),
            std::string(40, '\xC4') +
                "\r\n03-05-1995 23:59:07  Error in TallyDay:  53\r\n"
                "File C:\\SC\\TALLYDAY.CFG not found\r\n");
  // An empty message still gets its line end.
  EXPECT_EQ(ErrorRecord(62, "", now),
            std::string(40, '\xC4') + "\r\n03-05-1995 23:59:07  Error in TallyDay:  62\r\n\r\n");
}

}  // namespace
}  // namespace tally
