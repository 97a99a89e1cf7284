#pragma once
// Starting other programs from a test through the system's shell, as a board's batch file or a
// sysop at the prompt would: the built programs, a browser, systemd's checker, with the environment
// they are given. None of these fails.

#include <string>

namespace tally::test {

// Runs `commandLine` through the system's shell (sh, or cmd.exe on Windows) and waits for it.
// Returns its exit status, or -1 when it did not end by exiting (killed by a signal, no shell).
int RunShellCommand(const std::string& commandLine);

// True when the tests run with the rights of the super-user (root); never on Windows.
bool RunsAsSuperUser();

// Sets the environment variable `name` to `value` (null: removes it) for the programs that this
// test starts, until the end of the scope, when it is as it was before again.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const char* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  bool wasSet_ = false;
  std::string was_;
};

}  // namespace tally::test
