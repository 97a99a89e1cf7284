#include "run/error_handler.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(ErrorHandlerTest, MessagesByCode) {
  const struct {
    int code;
    const char* message;
  } rows[] = {
      {52, "Bad FileName or Number:  C:\\SC\\X"},
      {53, "File C:\\SC\\X not found"},
      {61, "Disk Full"},
      {64, "Bad file name specified:  C:\\SC\\X"},
      {70, "Permission Denied"},
      {71, "Disk Not Ready"},
      {72, "Disk Media Error"},
      {75, "Path/File Access Error:  C:\\SC\\X"},
      {76, "Path Not Found:  C:\\SC\\X"},
      {5, ""},
      {6, ""},
      {62, ""},
      {63, ""},
      {7, ""},
      {54, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(ErrorMessage(row.code, "C:\\SC\\X"), row.message);
  }
  EXPECT_EQ(ErrorMessage(53, ""), "File  not found");
}

TEST(ErrorHandlerTest, RecordIsThreeLines) {
  const platform::LocalTime now{1995, 3, 5, 23, 59, 7, 1};
  EXPECT_EQ(ErrorRecord(53, "File C:\\SC\\TALLYDAY.CFG not found", now),
            std::string(40, '\xC4') +
                "\r\n03-05-1995 23:59:07  Error in TallyDay:  53\r\n"
                "File C:\\SC\\TALLYDAY.CFG not found\r\n");
  EXPECT_EQ(ErrorRecord(62, "", now),
            std::string(40, '\xC4') + "\r\n03-05-1995 23:59:07  Error in TallyDay:  62\r\n\r\n");
}

}  // namespace
}  // namespace tally
