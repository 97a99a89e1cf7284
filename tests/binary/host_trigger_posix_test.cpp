// The shipped systemd units that run the program on a Linux host after each call of a board in an
// emulator: systemd accepts them as written, and their own command lines, run twice for one
// call (its signal file written twice), count that call once and leave no temporary file.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "daily/caller_record.h"
#include "platform/clock.h"
#include "support/log_builders.h"
#include "support/shell.h"
#include "support/temp_dir.h"

namespace tally {
namespace {

namespace fs = std::filesystem;

const fs::path kUnits = fs::path(TALLYDAY_SOURCE_DIR) / "examples" / "host" / "systemd";
// Where the shipped files put the board; a test puts its board in a TempDir instead.
const std::string kBoardRoot = "/srv/bbs";

std::string Quoted(std::string_view word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs `command` through the shell with its output into `output`; returns the exit status.
int RunLogged(const std::string& command, const fs::path& output) {
  return test::RunShellCommand(command + " > " + Quoted(output.string()) + " 2>&1");
}

// The values of `key` in `section` of a unit file, in order.
std::vector<std::string> UnitValues(const std::string& unit, std::string_view section,
                                    std::string_view key) {
  std::vector<std::string> values;
  std::istringstream lines(unit);
  std::string line, current;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      current = line.substr(1, line.find(']') - 1);
      continue;
    }
    const auto equals = line.find('=');
    if (current == section && line.substr(0, equals) == key)
      values.push_back(line.substr(equals + 1));
  }
  return values;
}

// The assignments of an environment file (no quotes or continued lines in the shipped ones).
std::map<std::string, std::string> EnvironmentFile(const std::string& text) {
  std::map<std::string, std::string> variables;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto equals = line.find('=');
    variables[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return variables;
}

// `text` with the instance for %i and each ${NAME} from `variables`, as systemd expands a word
// of a command line or a path; a name that no environment file sets fails the test.
std::string Expand(std::string text, const std::string& instance,
                   const std::map<std::string, std::string>& variables) {
  for (auto at = text.find("%i"); at != std::string::npos; at = text.find("%i", at)) {
    text.replace(at, 2, instance);
  }
  for (auto at = text.find("${"); at != std::string::npos; at = text.find("${", at)) {
    const auto end = text.find('}', at);
    const std::string name = text.substr(at + 2, end - at - 2);
    const auto value = variables.find(name);
    EXPECT_NE(value, variables.end()) << "no environment file sets " << name;
    const std::string replacement = value == variables.end() ? "" : value->second;
    text.replace(at, end - at + 1, replacement);
    at += replacement.size();
  }
  EXPECT_EQ(text.find_first_of("$%"), std::string::npos) << text;
  return text;
}

std::vector<std::string> Words(const std::string& commandLine) {
  std::vector<std::string> words;
  std::istringstream in(commandLine);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(HostTriggerTest, SystemdAcceptsTheUnits) {
  if (test::RunShellCommand("command -v systemd-analyze > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "systemd-analyze is missing (Debian package systemd)";
  }
  test::TempDir dir;
  // The unit names tallyday without a folder, which systemd looks up in /usr/bin and the like;
  // the copy names the built program, so that the check does not depend on an installed one.
  std::string service = test::ReadFile(kUnits / "tallyday@.service");
  const std::string bareStart = "\nExecStart=tallyday ";
  ASSERT_NE(service.find(bareStart), std::string::npos);
  service.replace(service.find(bareStart), bareStart.size(),
                  "\nExecStart=" + std::string(TALLYDAY_BINARY) + " ");
  dir.Write("tallyday@.service", service);
  dir.Write("tallyday@.path", test::ReadFile(kUnits / "tallyday@.path"));
  // Documentation= names the manual page, which must be found as man finds it once installed.
  fs::create_directories(dir.path() / "man" / "man1");
  test::WriteFile(dir.path() / "man" / "man1" / "tallyday.1",
                  test::ReadFile(fs::path(TALLYDAY_SOURCE_DIR) / "man" / "tallyday.1"));
  // Unknown keys are only warnings: --recursive-errors=no makes them fail the check as well.
  const auto verify = [&](const std::string& units) {
    return "cd " + Quoted(dir.path().string()) + " && MANPATH=" + Quoted(dir.File("man")) +
           " systemd-analyze verify --recursive-errors=no " + units;
  };

  dir.Write("control.service", "[Service]\nType=oneshot\nExecStart=/bin/true\n");
  if (RunLogged(verify("control.service"), dir.File("control.txt")) != 0) {
    GTEST_SKIP() << "systemd-analyze verify cannot check units here: " << dir.Read("control.txt");
  }
  dir.Write("misspelt.service", "[Service]\nType=oneshot\nExecStart=/bin/true\nUsr=bbs\n");
  EXPECT_NE(RunLogged(verify("misspelt.service"), dir.File("misspelt.txt")), 0)
      << "a misspelt key passed: " << dir.Read("misspelt.txt");

  EXPECT_EQ(RunLogged(verify("tallyday@.path tallyday@.service"), dir.File("units.txt")), 0)
      << dir.Read("units.txt");
  EXPECT_EQ(dir.Read("units.txt").find("tallyday@"), std::string::npos) << dir.Read("units.txt");
}

// The files of `folder` whose names end in .TMP, in any case.
std::vector<std::string> TemporaryFiles(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.size() >= 4 && name.substr(name.size() - 4) == ".TMP") found.push_back(name);
  }
  return found;
}

TEST(HostTriggerTest, ASignalWrittenTwiceCountsTheCallOnce) {
  test::TempDir dir;
  const std::string root = dir.path().string();
  const std::string service = test::ReadFile(kUnits / "tallyday@.service");
  const std::string path = test::ReadFile(kUnits / "tallyday@.path");

  // The environment files that the unit reads for node 1, in its order (a later file wins, as
  // with systemd), are the shipped ones installed where the guide puts them. The board root of
  // every path moves into the TempDir.
  const std::map<std::string, std::string> shipped = {{"/etc/default/tallyday", "tallyday.default"},
                                                      {"/etc/tallyday/node1.conf", "node1.conf"}};
  const std::vector<std::string> files = UnitValues(service, "Service", "EnvironmentFile");
  ASSERT_EQ(files.size(), shipped.size());
  std::map<std::string, std::string> variables;
  for (const std::string& file : files) {
    const auto source = shipped.find(Expand(file, "1", {}));
    ASSERT_NE(source, shipped.end()) << file;
    for (auto [name, value] : EnvironmentFile(test::ReadFile(kUnits / source->second))) {
      ASSERT_EQ(value.rfind(kBoardRoot + "/", 0), 0u) << name << "=" << value;
      variables[name] = root + value.substr(kBoardRoot.size());
    }
  }
  const std::vector<std::string> watched = UnitValues(path, "Path", "PathExists");
  ASSERT_EQ(watched.size(), 1u);
  ASSERT_EQ(watched[0].rfind(kBoardRoot + "/", 0), 0u) << watched[0];
  const fs::path signal = root + Expand(watched[0], "1", {}).substr(kBoardRoot.size());
  // The service removes the file that the path unit watches, nothing else.
  const std::vector<std::string> after = UnitValues(service, "Service", "ExecStartPost");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(Words(Expand(after[0], "1", variables)),
            (std::vector<std::string>{"/bin/rm", "-f", signal.string()}));

  // A PCBoard board as the shipped paths lay it out: the home folder, the node's caller log with
  // a call of today, the user file and the bulletin beside the log.
  const fs::path home = variables.at("TALLYDAY_HOME");
  const fs::path log = variables.at("TALLYDAY_LOG");
  const fs::path bulletin = log.parent_path() / "WHOTODAY";
  fs::create_directories(home);
  fs::create_directories(log.parent_path());
  fs::create_directories(signal.parent_path());
  const platform::LocalTime today = platform::SystemClock().Now();
  char date[16];
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", today.month, today.day, today.year % 100);
  test::WriteFile(log, test::CallerLog({
                           test::CallerLine("JOHN DOE (2400) (Q) DALLAS, TX", "", date, "14:02"),
                           "(U) NEWFILE.ZIP",
                           test::DateLine(date, "14:47", "Logoff"),
                           "MINUTES USED: 45",
                           test::SeparatorLine(),
                       }));
  test::WriteFile(log.parent_path() / "USERS", test::UserRecord("JOHN DOE", "DALLAS, TX"));
  std::string config = "Who Called Today\r\nPCBOARD\r\n" + bulletin.string() + "\r\n" +
                       (log.parent_path() / "USERS").string() + "\r\n";
  for (int line = 5; line <= 15; ++line) config += "@X0E\r\n";
  test::WriteFile(home / "TALLYDAY.CFG", config);
  test::WriteFile(home / "TALLYDAY.USR", "");

  // The service's commands as systemd runs them for instance 1 of a oneshot service: ExecStart,
  // then ExecStartPost once it exited 0, from the root folder (the unit sets no other). Of any
  // other type, ExecStartPost would not wait for the run.
  ASSERT_EQ(UnitValues(service, "Service", "Type"), std::vector<std::string>{"oneshot"});
  std::vector<std::string> commands;
  for (const std::string_view key : {"ExecStart", "ExecStartPost"}) {
    for (const std::string& line : UnitValues(service, "Service", key)) {
      std::vector<std::string> words = Words(Expand(line, "1", variables));
      ASSERT_FALSE(words.empty());
      if (key == "ExecStart") {
        ASSERT_EQ(words[0], "tallyday") << "the program is started by its name";
        words[0] = TALLYDAY_BINARY;
      }
      std::string command = "cd / &&";
      for (const std::string& word : words) command += " " + Quoted(word);
      commands.push_back(command);
    }
  }
  ASSERT_EQ(commands.size(), 2u);

  std::vector<std::string> databases, bulletins;
  for (int signalled = 1; signalled <= 2; ++signalled) {
    SCOPED_TRACE("signal number " + std::to_string(signalled));
    test::WriteFile(signal, "1 \r\n");
    for (const std::string& command : commands) {
      ASSERT_EQ(RunLogged(command, dir.path() / "run.txt"), 0) << command << "\n"
                                                               << dir.Read("run.txt");
    }
    EXPECT_FALSE(fs::exists(signal));
    EXPECT_FALSE(fs::exists(home / "ERROR.LOG")) << test::ReadFile(home / "ERROR.LOG");
    EXPECT_EQ(TemporaryFiles(bulletin.parent_path()), std::vector<std::string>{});
    EXPECT_EQ(TemporaryFiles(home), std::vector<std::string>{});
    databases.push_back(test::ReadFile(home / "TALLYDAY.DAT"));
    bulletins.push_back(test::ReadFile(bulletin));
  }
  if (platform::SystemClock().Now().day != today.day) GTEST_SKIP() << "the day changed meanwhile";

  // The date header and one caller, counted once; the second run changed nothing.
  ASSERT_EQ(databases[0].size(), 2 * kRecordSize);
  const CallerRecord caller =
      DecodeCallerRecord(std::string_view(databases[0]).substr(kRecordSize));
  EXPECT_EQ(caller.name, FitText("JOHN DOE", kNameWidth));
  EXPECT_EQ(caller.calls, 1);
  EXPECT_EQ(caller.minutes, 45);
  EXPECT_EQ(databases[1], databases[0]);
  EXPECT_NE(bulletins[0].find("JOHN DOE"), std::string::npos);
  EXPECT_EQ(bulletins[1], bulletins[0]);
}

}  // namespace
}  // namespace tally
