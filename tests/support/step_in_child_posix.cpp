#include "support/step_in_child_posix.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"

namespace tally::test {

std::optional<User> Nobody() {
  const passwd* nobody = getpwuid(65534);
  if (nobody == nullptr) return std::nullopt;
  return User{nobody->pw_uid, nobody->pw_gid};
}

int FailureCodeInChild(const std::function<void()>& step, std::optional<User> user) {
  const pid_t child = fork();
  if (child < 0) return -2;
  if (child == 0) {
    alarm(5);
    if (user && (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0)) {
      _exit(126);
    }
    try {
      step();
    } catch (const platform::Failure& failure) {
      _exit(failure.code());
    } catch (...) {
      _exit(125);
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tally::test
