#include "platform/failure.h"

#include <gtest/gtest.h>

namespace tally::platform {
namespace {

TEST(FailureTest, MessagesByCode) {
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

}  // namespace
}  // namespace tally::platform
