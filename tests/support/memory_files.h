#pragma once
// Files kept in memory by their exact path, for fuzzing and for runs that need no disk. The open
// modes behave as the real files do: ReadShared of a missing file fails with kFileNotFound,
// ExistingRecords gives null for it, Records and Append create it, a replacement stays apart until
// its Commit swaps it in, and a Lock that another open of the same file holds fails at once with
// kPermissionDenied. Everything is durable at once: flushes do nothing. A folder is the part of a
// path before its last separator; one that refuses new files has its files' replacements
// rewritten in place. Map gives the file's bytes as they stood at the first call, and nothing for
// an empty file or when refuseMaps is set (as a file system that maps nothing).

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace tally::test {

class MemoryFiles final : public platform::Files {
 public:
  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override;
  std::unique_ptr<platform::Replacement> OpenReplacement(const std::string& path) override;
  void FlushFolder(const std::string&) override {}
  // As Open and OpenReplacement would judge: a folder refusing new files refuses to make one, and
  // has an existing file's replacement rewritten in place; every file may be written.
  platform::Entry Look(const std::string& path) override;
  platform::ReplacementLook LookAtReplacement(const std::string& path) override;

  void Put(const std::string& path, std::string bytes);
  // A folder at `path`: opening it fails with kPathFileAccessError, as on disk.
  void PutFolder(const std::string& path);
  // The folder takes no new file, as a board's folder its user may not write: a missing file
  // there is not created (kPermissionDenied), and an existing one is rewritten in place.
  void RefuseNewFiles(const std::string& folder) { refusing_.insert(folder); }
  // The file's bytes; nothing when there is no file (or a folder) at `path`.
  std::optional<std::string> Get(const std::string& path) const;
  // Every file's bytes by its path; folders left out.
  std::map<std::string, std::string> Contents() const;

  // Every Map gives nothing, so the reader falls back to ReadAt.
  bool refuseMaps = false;

  // Shared by the open files of one path; a committed replacement takes the path over with a new
  // one, so a file opened before keeps what it had.
  struct Entry {
    std::string bytes;
    bool folder = false;
    bool locked = false;
  };

 private:
  std::map<std::string, std::shared_ptr<Entry>> entries_;
  std::set<std::string> refusing_;
};

// The folder of `path`: what comes before its last "/" or "\\", or nothing.
std::string FolderOf(std::string_view path);

}  // namespace tally::test
