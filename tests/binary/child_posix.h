#pragma once
// The built program as a child process, for the tests that run many of them, kill them, limit
// them or run them as another user: started with fork and exec, its standard output and error
// read through one pipe (so the screen is the plain one), its end waited for. POSIX only.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tally::test {

// What the child is given beyond its arguments.
struct ChildSetup {
  std::optional<rlim_t> fileSizeLimit{};  // RLIMIT_FSIZE: writes past it fail as a full disk
  std::optional<uid_t> user{};            // run as this user (and its group), for permissions
  std::optional<gid_t> group{};
  std::vector<int> closed{};  // standard descriptors closed before the start, as a board may
};

// How a child ended: its exit status, or the signal that ended it.
struct ChildEnd {
  int status = -1;  // -1 when killed
  int signal = 0;
  std::string output;  // standard output and standard error, as they came
};

class Child {
 public:
  // Starts the program at `program` with `arguments`.
  Child(const std::string& program, const std::vector<std::string>& arguments,
        const ChildSetup& setup = {}) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      // Only calls that are safe after fork in a process with threads, up to exec.
      dup2(ends[1], 1);
      dup2(ends[1], 2);
      for (const int standard : setup.closed) close(standard);
      if (setup.fileSizeLimit) {
        const rlimit limit{*setup.fileSizeLimit, *setup.fileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      }
      if (setup.group && setgid(*setup.group) != 0) _exit(126);
      if (setup.user && (setgroups(0, nullptr) != 0 || setuid(*setup.user) != 0)) _exit(126);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(ends[1]);
    output_ = ends[0];
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (output_ >= 0) close(output_);
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  void Kill() { kill(pid_, SIGKILL); }

  // Reads the output to its end and waits for the child.
  ChildEnd Finish() {
    ChildEnd end;
    char block[4096];
    for (;;) {
      const ssize_t count = read(output_, block, sizeof block);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      end.output.append(block, static_cast<std::size_t>(count));
    }
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    waited_ = true;
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool waited_ = false;
};

// Runs the program to its end.
inline ChildEnd RunChild(const std::string& program, const std::vector<std::string>& arguments,
                         const ChildSetup& setup = {}) {
  Child child(program, arguments, setup);
  return child.Finish();
}

}  // namespace tally::test
