#pragma once
// The three ways a Replacement takes its target's place, made once for every system
// (replacements.cpp) over the few calls that each system makes on the file it writes
// (files_posix.cpp, files_windows.cpp). Only the files of this folder include it.

#include <chrono>
#include <memory>
#include <string_view>

#include "platform/files.h"

namespace tally::platform {

// The file a replacement writes, and the calls on it that each system makes in its own way. Every
// call does what it says or throws Failure.
class ReplacementHandle {
 public:
  virtual ~ReplacementHandle() = default;  // closes the file, releasing a lock taken through it

  // Writes all of `bytes` where the file stands, in the order of the writes.
  virtual void Write(std::string_view bytes) = 0;
  // Makes what was written durable; a file that has nothing to make durable (a device, a pipe, a
  // file system that cannot) is no failure.
  virtual void Sync() = 0;
  // Empties the file, the emptying on disk before this returns.
  virtual void Truncate() = 0;
  // An exclusive lock, waiting for another holder up to `timeout`; held still then, it fails with
  // kPermissionDenied.
  virtual void Lock(std::chrono::milliseconds timeout) = 0;
  // A new file beside its target alone is renamed or removed. Rename puts it in the target's
  // place, SyncRename makes that durable, and Unlink removes it.
  virtual void Rename() = 0;
  virtual void SyncRename() = 0;
  virtual void Unlink() = 0;
};

// The replacements themselves, each the class of its name in replacements.cpp.
// A new file beside the target, renamed over it at the commit and removed when it is destroyed
// before.
std::unique_ptr<Replacement> MakeNewFileBeside(std::unique_ptr<ReplacementHandle> file);
// The target itself, locked and emptied at the first write, where its folder takes no new file.
std::unique_ptr<Replacement> MakeRewriteInPlace(std::unique_ptr<ReplacementHandle> file,
                                                std::chrono::milliseconds lockTimeout);
// A device, a FIFO or a pipe, written through.
std::unique_ptr<Replacement> MakeWriteThrough(std::unique_ptr<ReplacementHandle> file);

}  // namespace tally::platform
