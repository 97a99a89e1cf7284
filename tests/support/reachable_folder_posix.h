#pragma once
// For the tests that run a step or the program as another user (nobody, when the tests run as
// root, so that permissions apply): a place for the test's folder that the user can reach. A
// private temporary folder (TMPDIR made by mktemp -d, mode 0700) is root's alone.

#include <filesystem>
#include <optional>
#include <string>

#include "support/step_in_child_posix.h"

namespace tally::test {

// Whether `user` may search every folder on the way to `folder`, and `folder` itself: asked of
// the system by a child process that has become the user.
bool CanReach(const User& user, const std::filesystem::path& folder);

// Where to make the folder of a test that `user` must reach: the temporary folder when the user
// can reach it, else /tmp or /var/tmp. None when the user can reach none of them.
std::optional<std::filesystem::path> TempParentFor(const User& user);

// Why such a test is skipped when there is none, naming the folders tried.
std::string NoFolderItCanReach();

}  // namespace tally::test
