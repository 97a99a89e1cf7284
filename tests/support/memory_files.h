#pragma once
// Files kept in memory by their exact path, for fuzzing and for runs that need no disk. The open
// modes behave as the real files do: ReadShared of a missing file fails with kFileNotFound,
// ExistingRecords gives null for it, Records and Append create it, a replacement stays apart until
// its Commit swaps it in, and a Lock that another open of the same file holds fails at once with
// kPermissionDenied.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"

namespace tally::test {

class MemoryFiles final : public platform::Files {
 public:
  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override;
  std::unique_ptr<platform::Replacement> OpenReplacement(const std::string& path) override;

  void Put(const std::string& path, std::string bytes);
  // A folder at `path`: opening it fails with kPathFileAccessError, as on disk.
  void PutFolder(const std::string& path);
  // The file's bytes; nothing when there is no file (or a folder) at `path`.
  std::optional<std::string> Get(const std::string& path) const;

  // Shared by the open files of one path; a committed replacement takes the path over with a new
  // one, so a file opened before keeps what it had.
  struct Entry {
    std::string bytes;
    bool folder = false;
    bool locked = false;
  };

 private:
  std::map<std::string, std::shared_ptr<Entry>> entries_;
};

}  // namespace tally::test
