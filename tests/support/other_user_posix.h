#pragma once
// For the tests that run a step or the program as another user, so that permissions apply to it
// when the tests run as root: that user, and a place for the test's folder that the user can
// reach. A private temporary folder (TMPDIR made by mktemp -d, mode 0700) is root's alone.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tally::test {

struct OtherUser {
  uid_t uid;
  gid_t gid;
};

// The user nobody (65534); none when the system has no such user.
std::optional<OtherUser> Nobody();

// Whether `user` may search every folder on the way to `folder`, and `folder` itself: asked of
// the system by a child process that has become the user.
bool CanReach(const OtherUser& user, const std::filesystem::path& folder);

// Where to make the folder of a test that `user` must reach: the temporary folder when the user
// can reach it, else /tmp or /var/tmp. None when the user can reach none of them.
std::optional<std::filesystem::path> TempParentFor(const OtherUser& user);

// Why such a test is skipped when there is none, naming the folders tried.
std::string NoFolderItCanReach();

}  // namespace tally::test
