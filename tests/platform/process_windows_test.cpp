#include "platform/process_windows.h"

#include <gtest/gtest.h>

#include <string>

namespace tally::platform {
namespace {

TEST(ProcessWindowsTest, TailIsWhatFollowsTheProgramsName) {
  const struct {
    std::wstring commandLine;
    std::string tail;
  } rows[] = {
      {L"TALLYDAY.EXE C:\\SC C:\\PCB\\CALLER", "C:\\SC C:\\PCB\\CALLER"},
      {L"tallyday c:\\sc c:\\pcb\\caller /time", "c:\\sc c:\\pcb\\caller /time"},
      // A quoted name may hold blanks; the quotes end nothing by themselves.
      {L"\"C:\\Program Files\\TallyDay\\tallyday.exe\" C:\\SC C:\\LOG", "C:\\SC C:\\LOG"},
      {L"\"C:\\Tally Day\"\\tallyday.exe C:\\SC C:\\LOG", "C:\\SC C:\\LOG"},
      // The blanks and tabs after the name go; those between and after the arguments stay.
      {L"tallyday   \t C:\\SC  C:\\LOG  ", "C:\\SC  C:\\LOG  "},
      {L"tallyday\tC:\\SC C:\\LOG", "C:\\SC C:\\LOG"},
      // Quotes in the arguments are part of the tail.
      {L"tallyday \"C:\\SC\" C:\\LOG", "\"C:\\SC\" C:\\LOG"},
      {L"tallyday", ""},
      {L"tallyday   ", ""},
      {L"\"C:\\Program Files\\tallyday.exe", ""},
      {L"", ""},
      // Code page 437: letters it has become their byte, others '?', never a look-alike.
      {L"tallyday C:\\M\u00dcLLER \u00e9\u2500\u2592", "C:\\M\x9ALLER \x82\xC4\xB1"},
      {L"tallyday C:\\\u0151\u4e00 x", "C:\\?? x"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.commandLine);
    EXPECT_EQ(TailOfCommandLine(row.commandLine), row.tail);
  }
}

}  // namespace
}  // namespace tally::platform
