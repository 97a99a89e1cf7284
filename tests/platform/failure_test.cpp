#include "platform/failure.h"

#include <gtest/gtest.h>

namespace tally::platform {
namespace {

// Every code says what failed; those whose text names no file are followed by the file the run
// was at, so that a sysop knows where to look.
TEST(FailureTest, MessagesByCode) {
  const struct {
    int code;
    const char* message;
  } rows[] = {
      {52, "Bad FileName or Number:  C:\\SC\\X"},
      {53, "File C:\\SC\\X not found"},
      {61, "Disk Full:  C:\\SC\\X"},
      {64, "Bad file name specified:  C:\\SC\\X"},
      {70, "Permission Denied:  C:\\SC\\X"},
      {71, "Disk Not Ready:  C:\\SC\\X"},
      {72, "Disk Media Error:  C:\\SC\\X"},
      {75, "Path/File Access Error:  C:\\SC\\X"},
      {76, "Path Not Found:  C:\\SC\\X"},
      {5, "Illegal Function Call:  C:\\SC\\X"},
      {6, "Overflow:  C:\\SC\\X"},
      {7, "Out of Memory:  C:\\SC\\X"},
      {62, "Input Past End of File:  C:\\SC\\X"},
      {63, "Bad Record Number:  C:\\SC\\X"},
      {54, "Error 54:  C:\\SC\\X"},
      {1000, "Error 1000:  C:\\SC\\X"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(ErrorMessage(row.code, "C:\\SC\\X"), row.message);
  }
}

TEST(FailureTest, AnEmptyPathAddsNothingAndTheCodesTextNamesThePathOnlyWhereItQuotesIt) {
  const struct {
    int code;
    const char* withoutPath;  // ErrorMessage with an empty currentPath
    const char* codeText;     // CodeMessage of "X"
  } rows[] = {
      {53, "File  not found", "File X not found"},
      {75, "Path/File Access Error:  ", "Path/File Access Error:  X"},
      {61, "Disk Full", "Disk Full"},
      {5, "Illegal Function Call", "Illegal Function Call"},
      {62, "Input Past End of File", "Input Past End of File"},
      {54, "Error 54", "Error 54"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(ErrorMessage(row.code, ""), row.withoutPath);
    EXPECT_EQ(CodeMessage(row.code, "X"), row.codeText);
  }
}

}  // namespace
}  // namespace tally::platform
