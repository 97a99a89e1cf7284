#pragma once
// Maps a failure of the operating system onto the program's error codes. One implementation per
// system (error_codes_posix.cpp, error_codes_windows.cpp); used only inside src/platform.

namespace tally::platform {

enum class Opening { Existing, Creating };

// `systemError` is errno on POSIX and GetLastError() on Windows. `opening` tells a failed open of a
// file that must exist from one that would create it, where "no such entry" means different things.
int ErrorCodeFromSystem(int systemError, Opening opening = Opening::Existing);

}  // namespace tally::platform
