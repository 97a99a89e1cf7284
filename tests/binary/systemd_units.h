#pragma once
// The shipped systemd units as the tests play them on a host whose PID 1 is not systemd: the keys
// of a unit file, the assignments of an environment file, and the command lines of
// tallyday@N.service for one node as systemd would run them, with the board root /srv/bbs of the
// shipped files moved into a test's folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/shell.h"
#include "support/temp_dir.h"

namespace tally::test {

inline const std::filesystem::path kShippedUnits =
    std::filesystem::path(TALLYDAY_SOURCE_DIR) / "examples" / "host" / "systemd";
// Where the shipped files put the board; a test puts its board in a TempDir instead.
inline const std::string kShippedBoardRoot = "/srv/bbs";

// `word` in single quotes for the shell.
inline std::string ShellQuoted(std::string_view word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs `command` through the shell with its output into `output`; returns the exit status.
inline int RunLogged(const std::string& command, const std::filesystem::path& output) {
  return test::RunShellCommand(command + " > " + ShellQuoted(output.string()) + " 2>&1");
}

// The values of `key` in `section` of a unit file, in order.
inline std::vector<std::string> UnitValues(const std::string& unit, std::string_view section,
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
inline std::map<std::string, std::string> EnvironmentFile(const std::string& text) {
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
inline std::string Expand(std::string text, const std::string& instance,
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

inline std::vector<std::string> Words(const std::string& commandLine) {
  std::vector<std::string> words;
  std::istringstream in(commandLine);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// One node's instance of the shipped units, as systemd runs it.
struct NodeService {
  std::map<std::string, std::string> variables;  // of its environment files, the root moved
  std::map<std::string, std::string> settings;   // of its Environment= lines
  std::filesystem::path signal;                  // the file that PathExists= of the path unit names
  std::vector<std::string> commands;             // ExecStart=, then ExecStartPost=: shell lines
};

// Reads tallyday@.service and tallyday@.path for `instance`, with the board root in `root`.
// `environmentFiles` holds the text of each file that EnvironmentFile= names, by its installed
// path; the files are read in the unit's order (a later one wins, as with systemd), and each of
// their values must start with the shipped board root. The commands run from the root folder, as
// systemd starts them (the unit sets no other), with the variables of the Environment= lines set,
// and name the built program for `tallyday`.
inline void ReadNodeService(const std::filesystem::path& root, const std::string& instance,
                            const std::map<std::string, std::string>& environmentFiles,
                            NodeService* node) {
  const std::string service = ReadFile(kShippedUnits / "tallyday@.service");
  const std::string path = ReadFile(kShippedUnits / "tallyday@.path");
  const std::vector<std::string> files = UnitValues(service, "Service", "EnvironmentFile");
  ASSERT_EQ(files.size(), environmentFiles.size());
  for (const std::string& file : files) {
    const auto text = environmentFiles.find(Expand(file, instance, {}));
    ASSERT_NE(text, environmentFiles.end()) << file;
    for (auto [name, value] : EnvironmentFile(text->second)) {
      ASSERT_EQ(value.rfind(kShippedBoardRoot + "/", 0), 0u) << name << "=" << value;
      node->variables[name] = root.string() + value.substr(kShippedBoardRoot.size());
    }
  }
  const std::vector<std::string> watched = UnitValues(path, "Path", "PathExists");
  ASSERT_EQ(watched.size(), 1u);
  ASSERT_EQ(watched[0].rfind(kShippedBoardRoot + "/", 0), 0u) << watched[0];
  node->signal = root.string() + Expand(watched[0], instance, {}).substr(kShippedBoardRoot.size());
  // The service removes the file that the path unit watches, nothing else.
  const std::vector<std::string> after = UnitValues(service, "Service", "ExecStartPost");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(Words(Expand(after[0], instance, node->variables)),
            (std::vector<std::string>{"/bin/rm", "-f", node->signal.string()}));

  // Environment= is NAME=VALUE, without quotes in the shipped unit, for every command.
  std::string assignments;
  for (const std::string& setting : UnitValues(service, "Service", "Environment")) {
    const auto equals = setting.find('=');
    ASSERT_NE(equals, std::string::npos) << setting;
    node->settings[setting.substr(0, equals)] = setting.substr(equals + 1);
    assignments += " " + setting.substr(0, equals) + "=" + ShellQuoted(setting.substr(equals + 1));
  }

  // ExecStart, then ExecStartPost once it exited 0, as for a oneshot service. Of any other type,
  // ExecStartPost would not wait for the run.
  ASSERT_EQ(UnitValues(service, "Service", "Type"), std::vector<std::string>{"oneshot"});
  for (const std::string_view key : {"ExecStart", "ExecStartPost"}) {
    for (const std::string& line : UnitValues(service, "Service", key)) {
      std::vector<std::string> words = Words(Expand(line, instance, node->variables));
      ASSERT_FALSE(words.empty());
      if (key == "ExecStart") {
        ASSERT_EQ(words[0], "tallyday") << "the program is started by its name";
        words[0] = TALLYDAY_BINARY;
      }
      std::string command = "cd / &&" + assignments;
      for (const std::string& word : words) command += " " + ShellQuoted(word);
      node->commands.push_back(command);
    }
  }
  ASSERT_EQ(node->commands.size(), 2u);
}

// The shipped environment files for node 1, by the paths where the guide installs them.
inline std::map<std::string, std::string> ShippedEnvironmentFiles() {
  return {{"/etc/default/tallyday", ReadFile(kShippedUnits / "tallyday.default")},
          {"/etc/tallyday/node1.conf", ReadFile(kShippedUnits / "node1.conf")}};
}

}  // namespace tally::test
