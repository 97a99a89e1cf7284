#pragma once
// Paths between the run's text, code page 437, and the wide text of Windows' calls. Only the
// Windows files of this folder use this.

#include <string>

namespace tally::platform {

// The path in Windows' wide text; a code page 437 byte that has no wide character becomes one of
// the system's code page.
std::wstring WidePath(const std::string& path);
// A wide path as the run's text, code page 437.
std::string NarrowPath(const std::wstring& path);

}  // namespace tally::platform
