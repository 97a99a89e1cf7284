#include "support/reachable_folder_posix.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tally::test {

bool CanReach(const User& user, const std::filesystem::path& folder) {
  const std::string path = folder.string();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(2);
    _exit(access(path.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<std::filesystem::path> TempParentFor(const User& user) {
  std::error_code ignored;
  for (const std::filesystem::path& parent :
       {std::filesystem::temp_directory_path(ignored), std::filesystem::path("/tmp"),
        std::filesystem::path("/var/tmp")}) {
    if (!parent.empty() && CanReach(user, parent)) return parent;
  }
  return std::nullopt;
}

std::string NoFolderItCanReach() {
  std::error_code ignored;
  return "no folder the other user can reach to work in: not the temporary folder " +
         std::filesystem::temp_directory_path(ignored).string() +
         " (a private TMPDIR), nor /tmp or /var/tmp";
}

}  // namespace tally::test
