#pragma once
// Maps a failure of the operating system onto the program's error codes. One implementation per
// system (error_codes_posix.cpp, error_codes_windows.cpp); used only inside src/platform.

namespace tally::platform {

// What a failed open was asked to do, where "no such entry" means different things: the file is
// missing when it had to exist, and its folder when it was to be created or when the folder the
// open looked in is not there at all (POSIX's error does not say which of the two is missing).
enum class Opening { Existing, Creating, InMissingFolder };

// `systemError` is errno on POSIX and GetLastError() on Windows.
int ErrorCodeFromSystem(int systemError, Opening opening = Opening::Existing);

}  // namespace tally::platform
