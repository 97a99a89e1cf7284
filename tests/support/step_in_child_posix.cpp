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

std::optional<std::string> ResultInChild(const std::function<std::string()>& step,
                                         std::optional<User> user) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    close(pipeEnds[0]);
    alarm(5);
    if (user && (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0)) {
      _exit(126);
    }
    std::string result;
    try {
      result = step();
    } catch (...) {
      _exit(125);
    }
    for (std::size_t done = 0; done < result.size();) {
      const ssize_t count = write(pipeEnds[1], result.data() + done, result.size() - done);
      if (count <= 0 && errno != EINTR) _exit(124);
      if (count > 0) done += static_cast<std::size_t>(count);
    }
    _exit(0);
  }
  close(pipeEnds[1]);
  // Read to the end before waiting: a result larger than the pipe holds would stop the child.
  std::string result;
  char block[4096];
  for (;;) {
    const ssize_t count = read(pipeEnds[0], block, sizeof block);
    if (count > 0) {
      result.append(block, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}

}  // namespace tally::test
