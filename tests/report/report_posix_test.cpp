// The built tallyday-report as a web page or a board's batch runs it: its JSON read by a real
// JSON parser (Python's), its -o through a link and into a device as the bulletin's target is
// written, and its exit status.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "binary/child_posix.h"
#include "daily/caller_record.h"
#include "support/daily_fixture.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace tally {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& word) {
  return "'" + word + "'";
}

// A home folder of one day whose callers type what a JSON document must escape or decode.
void WriteHostileDay(const test::TempDir& dir) {
  dir.Write("TALLYDAY.DAT",
            test::HeaderBytes("12-22-2026") +
                test::RecordBytes({.name = "Say \"Hi\" \\o/",
                                   .from = "M\x81nchen \x7F\x01",
                                   .timeOfCall = "14:32",
                                   .baud = 115200,
                                   .calls = 2,
                                   .minutes = 47,
                                   .carrierDropped = 1}) +
                test::RecordBytes({.name = "</script>&\x1A", .from = "\xE1\xB3\xDB", .calls = 1}));
}

TEST(ReportPosixTest, APythonParserReadsTheJsonAndItsTexts) {
  if (test::RunShellCommand("command -v python3 > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is missing (tools/test.sh installs it)";
  }
  test::TempDir dir;
  WriteHostileDay(dir);
  const test::ChildEnd end = test::RunChild(
      TALLYDAY_REPORT_BINARY, {dir.path().string(), "json", "-o", dir.File("c.json")});
  ASSERT_EQ(end.status, 0) << end.output;
  ASSERT_EQ(test::RunShellCommand("python3 -m json.tool " + Quoted(dir.File("c.json")) + " > " +
                                  Quoted(dir.File("tool.txt")) + " 2>&1"),
            0)
      << dir.Read("tool.txt");
  // What the parser decoded, written again with every character outside ASCII as \u.
  const std::string script =
      "import json, sys\n"
      "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
      "day = d['days'][0]\n"
      "out = [day['date']] + [[c['name'], c['from'], c['timeOfCall'], c['baud'], c['calls'],\n"
      "                        c['carrierDropped'], c['newUser']] for c in day['callers']]\n"
      "out.append(day['totals']['calls'])\n"
      "print(json.dumps(out))\n";
  dir.Write("read.py", script);
  ASSERT_EQ(test::RunShellCommand("python3 " + Quoted(dir.File("read.py")) + " " +
                                  Quoted(dir.File("c.json")) + " > " + Quoted(dir.File("out.txt")) +
                                  " 2>&1"),
            0)
      << dir.Read("out.txt");
  EXPECT_EQ(dir.Read("out.txt"),
            "[\"2026-12-22\", "
            "[\"Say \\\"Hi\\\" \\\\o/\", \"M\\u00fcnchen \\u007f\\u0001\", \"14:32\", 115200, 2, "
            "true, false], "
            "[\"</script>&\\u001a\", \"\\u00df\\u2502\\u2588\", \"\", 0, 1, false, false], 3]\n");
}

// `last N --json` read by the strict parser: no key twice, no NaN or Infinity, the calls an array
// newest first, each with its day and the document's own field names, in their order.
TEST(ReportPosixTest, APythonParserReadsTheLastCallsStrictly) {
  if (test::RunShellCommand("command -v python3 > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is missing (tools/test.sh installs it)";
  }
  test::TempDir dir;
  WriteHostileDay(dir);
  dir.Write("TALLYDAY.HST", test::HistoryHeaderBytes("12-21-2026", 1) +
                                test::RecordBytes({.name = "Ann Lee", .timeOfCall = "2359 "}));
  const test::ChildEnd end =
      test::RunChild(TALLYDAY_REPORT_BINARY,
                     {dir.path().string(), "last", "5", "--json", "-o", dir.File("l.json")});
  ASSERT_EQ(end.status, 0) << end.output;
  const std::string script =
      "import json, sys\n"
      "def pairs(items):\n"
      "    keys = [k for k, _ in items]\n"
      "    assert len(keys) == len(set(keys)), keys\n"
      "    return dict(items)\n"
      "def constant(name):\n"
      "    raise ValueError(name)\n"
      "calls = json.load(open(sys.argv[1], encoding='utf-8'), object_pairs_hook=pairs,\n"
      "                  parse_constant=constant)\n"
      "assert isinstance(calls, list)\n"
      "for c in calls:\n"
      "    print(' '.join(c.keys()))\n"
      "    print(json.dumps([c['date'], c['name'], c['timeOfCall'], c['baud']]))\n";
  dir.Write("read.py", script);
  ASSERT_EQ(test::RunShellCommand("python3 " + Quoted(dir.File("read.py")) + " " +
                                  Quoted(dir.File("l.json")) + " > " + Quoted(dir.File("out.txt")) +
                                  " 2>&1"),
            0)
      << dir.Read("out.txt");
  const std::string keys =
      "date name from timeOfCall baud calls minutes messages uploads downloads carrierDropped "
      "newUser\n";
  EXPECT_EQ(dir.Read("out.txt"),
            keys + "[\"2026-12-22\", \"Say \\\"Hi\\\" \\\\o/\", \"14:32\", 115200]\n" + keys +
                "[\"2026-12-22\", \"</script>&\\u001a\", \"\", 0]\n" + keys +
                "[\"2026-12-21\", \"Ann Lee\", \"2359\", 0]\n");
}

TEST(ReportPosixTest, WritesThroughALinkAndIntoADeviceAndTellsBadInputByItsStatus) {
  test::TempDir dir;
  WriteHostileDay(dir);
  dir.Write("web/callers.json", "yesterday's document");
  fs::create_symlink("web/callers.json", dir.path() / "callers.json");
  const test::ChildEnd toLink = test::RunChild(
      TALLYDAY_REPORT_BINARY, {dir.path().string(), "json", "-o", dir.File("callers.json")});
  EXPECT_EQ(toLink.status, 0) << toLink.output;
  EXPECT_TRUE(fs::is_symlink(dir.path() / "callers.json"));
  const std::string document = dir.Read("web/callers.json");
  EXPECT_TRUE(document.starts_with("{\n  \"today\": ")) << document;

  // The child's standard output is a pipe, which /dev/stdout names through /proc.
  const test::ChildEnd toStdout =
      test::RunChild(TALLYDAY_REPORT_BINARY, {dir.path().string(), "json", "-o", "/dev/stdout"});
  EXPECT_EQ(toStdout.status, 0);
  EXPECT_EQ(toStdout.output.substr(toStdout.output.find("\"days\"")),
            document.substr(document.find("\"days\"")));

  const test::ChildEnd bad =
      test::RunChild(TALLYDAY_REPORT_BINARY, {dir.path().string(), "top", "ten"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.output.starts_with("tallyday-report: bad number \"ten\" for top")) << bad.output;
  EXPECT_EQ(fs::directory_iterator(dir.path() / "web")->path().filename(), "callers.json");
}

}  // namespace
}  // namespace tally
