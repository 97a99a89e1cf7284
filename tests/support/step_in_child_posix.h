#pragma once
// A step of the program's own code run in a forked child process, for what a test must not do to
// its own process: run as another user, close standard input, make a system call fail. POSIX
// only.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace tally::test {

// A user to run as, for permissions that do not apply to root.
struct User {
  uid_t uid;
  gid_t gid;
};

// The user nobody (65534), when this system has one: root runs as it where permissions must
// apply.
std::optional<User> Nobody();

// What `step`, run in a child process, ended with: the code of the Failure it threw (0 for none),
// 126 when the child could not become `user`, 125 for any other exception, -1 when it was killed.
// The step may end the child itself with another status of its own. An alarm ends the child after
// five seconds, so a step that hangs fails its test rather than holding up the suite.
int FailureCodeInChild(const std::function<void()>& step, std::optional<User> user = std::nullopt);

// What `step`, run in a child process as `user`, gave back, for a test to check in its own process;
// nothing when the child could not become `user`, or ended without giving it (a failure, a crash,
// the five seconds' alarm).
std::optional<std::string> ResultInChild(const std::function<std::string()>& step,
                                         std::optional<User> user = std::nullopt);

}  // namespace tally::test
