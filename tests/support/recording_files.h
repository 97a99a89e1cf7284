#pragma once
// Files over other Files (the real ones or MemoryFiles) that record what a run does to them: every
// operation in the order asked, with the path, the open mode and the bytes written, and the number
// of reads of each file. On demand the writes to a replacement file fail part way, as on a full
// disk. An operation is recorded as it is asked, before the files underneath do it: one that
// fails there is in the journal too. A Map that gives a view is a read of the whole file, taken
// after the files underneath have mapped it (only then is its size known). Replayed in order, the
// journal is the run's file system history: an open marked created made its file, a replacement
// not in place is a new file that Commit renames over its target (removed when closed before
// that), one in place empties its target at the first write, and the flushes say what was made
// durable when.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace tally::test {

// One operation on a file.
struct FileOperation {
  enum class Kind { Open, Lock, Read, Write, Append, Truncate, Flush, Commit, FlushFolder, Close };
  Kind kind = Kind::Open;
  std::size_t file = 0;  // which open file: the index of its Open in the journal
  std::string path{};    // as the run gave it to Open; Files::FlushFolder's: the folder's
  std::string name{};    // the path without its folder
  platform::OpenMode mode = platform::OpenMode::ReadShared;  // the file's open mode
  bool replacement = false;  // the file is a replacement (OpenReplacement), not an open file
  bool opened = false;       // the open succeeded; then:
  bool created = false;      // the open made the file
  bool inPlace = false;      // the replacement writes its target itself
  std::int64_t offset = 0;   // Read and Write: the first byte (a replacement's: where its bytes
                             // follow on); Truncate: the new size
  std::int64_t size = 0;     // Read: the bytes asked for; Write and Append: the bytes given
  std::string bytes{};       // Write and Append: what went to the files underneath
  int failure = 0;           // failed on demand: its code (a replacement's write after `bytes` were
                             // written; an operation that failWhen chose before anything was done)
};

class RecordingFiles final : public platform::Files {
 public:
  explicit RecordingFiles(platform::Files& files) : files_(files) {}
  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override;
  std::unique_ptr<platform::Replacement> OpenReplacement(const std::string& path) override;
  void FlushFolder(const std::string& path) override;
  // Looks change nothing: they go to the files underneath unrecorded.
  platform::Entry Look(const std::string& path) override { return files_.Look(path); }
  platform::ReplacementLook LookAtReplacement(const std::string& path) override {
    return files_.LookAtReplacement(path);
  }

  // The journal in the tests' words, one entry per operation: "open TALLYDAY.DAT", "create
  // TALLYDAY.DAT" (an open that made it), "open BULLETIN.TXT replacement" ("... in place"), "lock
  // NAME", "read NAME", "write NAME", "append NAME", "truncate 0 NAME", "flush NAME", "commit
  // NAME", "flush folder HOME" (Files::FlushFolder), "flush folder of NAME" (a replacement's),
  // "close NAME" (names without the folder).
  std::vector<std::string> Journal() const { return Journal(operations); }
  static std::vector<std::string> Journal(const std::vector<FileOperation>& operations);

  std::vector<FileOperation> operations;
  // The reads made through each file, by its name without the folder.
  std::map<std::string, int> reads;
  // When set, every write to a replacement file writes half its bytes, then fails with this code.
  std::optional<int> failReplacementWrites;
  // When set, an operation on an open file (not a replacement) for which it returns a code other
  // than 0 fails with that code once it is recorded, before the files underneath see it: a disk
  // that fills at that step, or a run that dies there.
  std::function<int(const FileOperation&)> failWhen;

 private:
  platform::Files& files_;
};

}  // namespace tally::test
