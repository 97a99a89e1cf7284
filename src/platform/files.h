#pragma once
// The files a run reads and writes. Every operation does what it says or throws Failure with the
// error code of what went wrong. Paths are given as the board and the configuration write them;
// the implementation finds an existing name without regard to case. Positions are 64-bit.
// Nothing is durable before it is flushed: a file's bytes by its Flush, a name made or changed in
// a folder (a file created, a replacement renamed into place) by the flush of that folder.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tally::platform {

enum class OpenMode {
  // An existing file, read only; others may read and write it meanwhile (logs, configuration).
  ReadShared,
  // Record access: read and write asked for, then write alone, then read alone; a missing file is
  // created empty. Others may read and write it meanwhile.
  Records,
  // Appending; created when missing. Not shared (ERROR.LOG).
  Append,
  // Record access to a file that is there already: as Records, but a missing file is not created
  // and Open returns null for it (TALLYDAY.HST, kept only when the sysop has made it; the reports,
  // which create nothing). A missing folder still fails.
  ExistingRecords,
};

class File {
 public:
  virtual ~File() = default;  // closes the file, releasing a lock taken through it

  virtual std::int64_t Size() = 0;
  // Reads up to `size` bytes at `offset` (0 is the first byte); fewer only at the end of the file.
  virtual std::size_t ReadAt(std::int64_t offset, char* data, std::size_t size) = 0;
  // The whole file as far as it reaches now, mapped read only and valid until this File is
  // closed; nothing where the system will not map it (an empty file, a file system or an open
  // mode that refuses it), and ReadAt then reads it. A later call gives the same view. Only for
  // files that others change in place: on POSIX a file cut short by another program while it is
  // mapped ends the process at the first look past its new end.
  virtual std::optional<std::string_view> Map() = 0;
  virtual void WriteAt(std::int64_t offset, std::string_view bytes) = 0;
  // Writes at the end of the file in one piece.
  virtual void Append(std::string_view bytes) = 0;
  virtual void Truncate(std::int64_t size) = 0;
  // Makes what was written durable on disk; the file's name only once its folder is flushed too.
  virtual void Flush() = 0;
  // Whether this open made the file (Records and Append create a missing one). A file made at the
  // end of a symbolic link that led nowhere may tell false.
  virtual bool Created() const = 0;
  // Takes an exclusive lock for this open file, waiting for another holder up to 30 seconds (the
  // lock timeout of SystemFiles); still held then, it fails with kPermissionDenied, a Failure that
  // tells how long it waited (Failure::HeldLock). Two opens of
  // one file contend even in one process. Released when the file is closed.
  virtual void Lock() = 0;
};

// A file the program's own code serves to a reader, which only reads it: every change fails with
// kPermissionDenied, as on a file opened to read alone; a flush and a lock have nothing to do.
class ReadOnlyFile : public File {
 public:
  std::optional<std::string_view> Map() override { return std::nullopt; }
  void WriteAt(std::int64_t offset, std::string_view bytes) override;
  void Append(std::string_view bytes) override;
  void Truncate(std::int64_t size) override;
  void Flush() override {}
  void Lock() override {}
};

// A file that takes the place of its target whole. The new bytes go to a new file beside the
// target, which Commit renames over it; Flush before the commit makes them durable, FlushFolder
// after it the rename. A replacement destroyed before its commit is removed, and the target stays
// as it was.
// A symbolic link at the target stays a link: the file at the end of its chain is replaced, with
// the new file beside that one, and is created when missing (on Windows a link that leads to no
// file is replaced itself). Run as root, the POSIX program follows no link that another user
// owns: kPermissionDenied. A device, a FIFO or a pipe is written through and never replaced; a
// FIFO without a reader fails at once with kDiskNotReady. A file whose folder refuses the new
// file but which may itself be written is rewritten in place, locked against other runs and
// emptied at the first write, so that a failure before that leaves it whole; the emptying is on
// disk before any new byte. Written through or in place, the commit and the folder's flush have
// nothing to do.
class Replacement {
 public:
  virtual ~Replacement() = default;

  // Writes `bytes` after what was written before.
  virtual void Write(std::string_view bytes) = 0;
  // Makes what was written durable on disk.
  virtual void Flush() = 0;
  // Puts what was written in the target's place; once only.
  virtual void Commit() = 0;
  // Makes the commit durable: flushes the folder that the target's name is in.
  virtual void FlushFolder() = 0;
  // True when the target itself is written (a device, or a file rewritten in place): its old bytes
  // go at the first write, and no name changes.
  virtual bool InPlace() const = 0;
};

// What stands at a path, and what this process may do there, told by a look that opens nothing to
// write and makes nothing: what `tallyday --check` asks in the run's place.
enum class EntryKind { Missing, File, Folder, Device };  // Device: a device, a FIFO or a socket
struct Entry {
  EntryKind kind = EntryKind::Missing;
  // The error code that an open to write the entry (one that is there) or to create it (one that
  // is not, in the folder of its path) would fail with; 0 when it would not fail.
  int writeCode = 0;
};

// How OpenReplacement would take the place of the file at a path, told without making anything.
struct ReplacementLook {
  // Beside: a new file beside the target, renamed over it. InPlace: the target itself rewritten,
  // its folder taking no new file (or a name only the target's own path reaches). Through: a
  // device or a FIFO, written through.
  enum class Way { Beside, InPlace, Through };
  Way way = Way::Beside;
  std::string target{};  // the file replaced: the end of a chain of symbolic links
  bool exists = false;   // the target is there now
  bool link = false;     // the path is a symbolic link
  bool fifo = false;     // Through a FIFO, which fails with kDiskNotReady while nothing reads it
  int code = 0;          // what OpenReplacement would fail with; 0 when it would not
};

// Up to `size` bytes from the start of `file`; fewer when the file is shorter.
std::string ReadStart(File& file, std::size_t size);
// The whole of `file`: as far as it reaches when a read comes back short, so a file that grows
// while it is read is read on to its new end.
std::string ReadWhole(File& file);

class Files {
 public:
  virtual ~Files() = default;
  // Null only for ExistingRecords and a file that is not there.
  virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode) = 0;
  // A replacement of the file at `path`, which need not exist yet.
  virtual std::unique_ptr<Replacement> OpenReplacement(const std::string& path) = 0;
  // Makes the names made or changed in the folder at `path` durable. A folder that is not there,
  // or that the system does not let a program flush, has nothing this run can make durable: no
  // failure.
  virtual void FlushFolder(const std::string& path) = 0;
  // What is at `path` (found as Open finds names) and whether it could be written or made there;
  // nothing is opened to write and nothing is made.
  virtual Entry Look(const std::string& path) = 0;
  // The choices OpenReplacement would make for `path`, by the same rules; nothing is made.
  virtual ReplacementLook LookAtReplacement(const std::string& path) = 0;
};

// A file put whole in the place of the file at `path` as its bytes come, as durably as the day's
// bulletin is put: the bytes are gathered and written beside the old file 64 KiB at a time, and
// Finish writes the rest, flushes the new file, renames it over the old one and flushes the rename
// with its folder (written through or in place where the replacement says so). Until Finish the
// old file stays as it was, and a writer destroyed before it, by a failure thrown meanwhile,
// removes the new one; but a target written in place loses its old bytes at the first write:
// when the first 64 KiB have come, or at Finish.
class WholeFileWriter {
 public:
  WholeFileWriter(Files& files, const std::string& path) : file_(files.OpenReplacement(path)) {}

  void Write(std::string_view bytes);
  void Finish();

 private:
  std::unique_ptr<Replacement> file_;
  std::string pending_;
};

// The same with all the bytes at once.
void WriteWholeFile(Files& files, const std::string& path, std::string_view bytes);

// The real file system.
class SystemFiles final : public Files {
 public:
  // `lockTimeout` is how long Lock waits for another holder; tests shorten it.
  explicit SystemFiles(std::chrono::milliseconds lockTimeout = std::chrono::seconds(30));
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override;
  std::unique_ptr<Replacement> OpenReplacement(const std::string& path) override;
  void FlushFolder(const std::string& path) override;
  Entry Look(const std::string& path) override;
  ReplacementLook LookAtReplacement(const std::string& path) override;

 private:
  std::chrono::milliseconds lockTimeout_;
};

}  // namespace tally::platform
