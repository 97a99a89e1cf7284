#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/error_codes.h"
#include "platform/failure.h"
#include "platform/replacement_name.h"

namespace tally::platform {

namespace {

using std::chrono::milliseconds;

[[noreturn]] void FailFromSystem() {
  Fail(ErrorCodeFromSystem(errno));
}

bool EntryExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The entry of `folder` named `name` but for the case of its letters. Of several such entries the
// smallest name wins, so the choice does not depend on the order the folder lists them in.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view name) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view candidate = entry->d_name;
    if (EqualIgnoringAsciiCase(candidate, name) && (!found || candidate < *found)) {
      found = std::string(candidate);
    }
  }
  closedir(listing);
  return found;
}

// The path as this system spells it: backslashes become slashes, and each component that does
// not exist as written takes the name of an existing entry that differs only in case. From the
// first component with no such entry on, the path stays as written, so a create makes that name.
std::string ResolvePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || EntryExists(path)) return path;
  std::string resolved;
  std::size_t position = 0;
  while (position < path.size()) {
    if (path[position] == '/') {
      resolved += '/';
      ++position;
      continue;
    }
    std::size_t end = path.find('/', position);
    if (end == std::string::npos) end = path.size();
    const std::string_view name = std::string_view(path).substr(position, end - position);
    std::string asWritten = resolved;
    asWritten += name;
    if (name == "." || name == ".." || EntryExists(asWritten)) {
      resolved = std::move(asWritten);
    } else {
      const auto match = FindIgnoringCase(resolved.empty() ? "." : resolved, name);
      if (!match) return resolved + path.substr(position);
      resolved += *match;
    }
    position = end;
  }
  return resolved;
}

[[noreturn]] void FailOpen(int error, const std::string& path, Opening opening) {
  // A file that must exist in a folder that does not is reported as the missing folder, as a
  // create in that folder is.
  if (error == ENOENT && opening == Opening::Existing && !IsFolder(ParentFolder(path))) {
    opening = Opening::Creating;
  }
  Fail(ErrorCodeFromSystem(error, opening));
}

int OpenDescriptor(const std::string& path, int flags) {
  int descriptor;
  do {
    descriptor = open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

bool IsRefusal(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// Opening a folder read-only succeeds on this system; the run must learn at the open that the
// name is not a file. The file's size as the look found it, if it could look.
std::optional<std::int64_t> RejectFolder(int descriptor) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) return std::nullopt;
  if (S_ISDIR(info.st_mode)) {
    close(descriptor);
    Fail(kPathFileAccessError);
  }
  return info.st_size;
}

// Opens `path` with `access`, creating the file when it is missing; `created` tells whether this
// open made it. Exclusive creation tells this open from another node's that made the file a moment
// before; it fails on a link that leads nowhere, whose file the plain create makes.
int OpenCreating(const std::string& path, int access, bool& created) {
  int descriptor = OpenDescriptor(path, access);
  if (descriptor >= 0 || errno != ENOENT) return descriptor;
  descriptor = OpenDescriptor(path, access | O_CREAT | O_EXCL);
  created = descriptor >= 0;
  if (descriptor >= 0 || errno != EEXIST) return descriptor;
  return OpenDescriptor(path, access | O_CREAT);
}

int OpenRecordsDescriptor(const std::string& path, bool& created) {
  int firstError = 0;
  for (int access : {O_RDWR, O_WRONLY, O_RDONLY}) {
    const int descriptor =
        access == O_RDONLY ? OpenDescriptor(path, access) : OpenCreating(path, access, created);
    if (descriptor >= 0) return descriptor;
    if (firstError == 0) firstError = errno;
    if (!IsRefusal(errno)) break;
  }
  FailOpen(firstError, path, Opening::Creating);
}

// As OpenRecordsDescriptor, for a file that must be there already: -1 when it is not (in a folder
// that is). Write alone is not tried: a file kept by appending must be read to find its end.
int OpenExistingRecordsDescriptor(const std::string& path) {
  int firstError = 0;
  for (int flags : {O_RDWR, O_RDONLY}) {
    const int descriptor = OpenDescriptor(path, flags);
    if (descriptor >= 0) return descriptor;
    if (firstError == 0) firstError = errno;
    if (!IsRefusal(errno)) break;
  }
  if (firstError == ENOENT && IsFolder(ParentFolder(path))) return -1;
  FailOpen(firstError, path, Opening::Existing);
}

// Makes the names of `folder` durable. A folder that cannot be opened has nothing this run can
// make durable, and some file systems cannot sync a folder (EINVAL): neither is a failure.
void SyncFolder(const std::string& folder) {
  const int descriptor = OpenDescriptor(folder, O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return;
  const int result = fsync(descriptor);
  const int error = errno;
  close(descriptor);
  if (result != 0 && error != EINVAL) Fail(ErrorCodeFromSystem(error));
}

// What a file opened by SystemFiles is, which decides how it is written and what its commit does.
enum class Kind {
  Plain,        // opened to read, for records or to append
  Replacement,  // a new file beside the target, renamed over it at the commit
  Rewrite,      // the target itself, emptied at the first write: its folder takes no new file
  Device,       // a device or FIFO, written through in the order of the writes; never replaced
};

class SystemFile final : public File {
 public:
  SystemFile(int descriptor, milliseconds lockTimeout, Kind kind = Kind::Plain,
             std::optional<std::int64_t> sizeAtOpen = std::nullopt, bool created = false)
      : descriptor_(descriptor),
        lockTimeout_(lockTimeout),
        kind_(kind),
        created_(created),
        sizeAtOpen_(sizeAtOpen) {}
  // A replacement; `folder`, when not null, is the open listing of the target's folder, whose
  // descriptor makes the rename durable.
  SystemFile(int descriptor, milliseconds lockTimeout, std::string temporaryPath,
             std::string targetPath, DIR* folder)
      : descriptor_(descriptor),
        lockTimeout_(lockTimeout),
        kind_(Kind::Replacement),
        temporaryPath_(std::move(temporaryPath)),
        targetPath_(std::move(targetPath)),
        folder_(folder) {}
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  ~SystemFile() override {
    if (mapped_ != nullptr) munmap(mapped_, mappedSize_);
    if (folder_ != nullptr) closedir(folder_);
    close(descriptor_);
    if (kind_ == Kind::Replacement && !committed_) unlink(temporaryPath_.c_str());
  }

  std::int64_t Size() override {
    // The first size asked for right after the open is the one the open found.
    if (sizeAtOpen_) return *std::exchange(sizeAtOpen_, std::nullopt);
    struct stat info;
    if (fstat(descriptor_, &info) != 0) FailFromSystem();
    return info.st_size;
  }

  std::size_t ReadAt(std::int64_t offset, char* data, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t count = pread(descriptor_, data + done, size - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (count < 0) {
        if (errno == EINTR) continue;
        FailFromSystem();
      }
      done += static_cast<std::size_t>(count);
      // A regular file reads short only at its end: no second call to learn that.
      if (count == 0 || done < size) break;
    }
    return done;
  }

  std::optional<std::string_view> Map() override {
    if (!mapTried_) {
      mapTried_ = true;
      // Only a file has a size: a device or a FIFO reads as empty, and is not mapped.
      const std::int64_t size = Size();
      if (size > 0 && static_cast<std::uint64_t>(size) <= std::numeric_limits<std::size_t>::max()) {
        // MAP_POPULATE maps every page at once rather than one fault at a time.
        void* at = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ,
                        MAP_PRIVATE | MAP_POPULATE, descriptor_, 0);
        if (at != MAP_FAILED) {
          mapped_ = at;
          mappedSize_ = static_cast<std::size_t>(size);
        }
      }
    }
    if (mapped_ == nullptr) return std::nullopt;
    return std::string_view(static_cast<const char*>(mapped_), mappedSize_);
  }

  void WriteAt(std::int64_t offset, std::string_view bytes) override {
    // A device has no positions: it takes the bytes as they come.
    if (kind_ == Kind::Device) return Append(bytes);
    EmptyBeforeFirstWrite();
    sizeAtOpen_.reset();
    // A replacement is this run's own new file: it ends where this run's writes end.
    const std::int64_t oldSize = kind_ == Kind::Replacement ? written_ : Size();
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t count = pwrite(descriptor_, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (count > 0) {
        done += static_cast<std::size_t>(count);
      } else if (count == 0 || errno != EINTR) {
        // A full disk can take part of a record past the old end: it goes again, so the file
        // holds the whole write or none of it. Writes inside the file need no new space.
        const int error = count == 0 ? ENOSPC : errno;
        if (done > 0 && Size() > oldSize) ftruncate(descriptor_, static_cast<off_t>(oldSize));
        Fail(ErrorCodeFromSystem(error));
      }
    }
    written_ = std::max(written_, offset + static_cast<std::int64_t>(bytes.size()));
  }

  void Append(std::string_view bytes) override {
    // One write for the whole text, so that records appended by several nodes at once do not
    // interleave; only a short write (a full disk, a signal) continues with a second one.
    EmptyBeforeFirstWrite();
    sizeAtOpen_.reset();
    std::size_t done = 0;
    while (done < bytes.size()) {
      done += Written(write(descriptor_, bytes.data() + done, bytes.size() - done));
    }
  }

  void Truncate(std::int64_t size) override {
    emptyAtFirstWrite_ = false;
    sizeAtOpen_.reset();
    if (ftruncate(descriptor_, static_cast<off_t>(size)) != 0) FailFromSystem();
  }

  void Flush() override {
    // A rewrite that was given nothing ends empty, as a replacement would.
    EmptyBeforeFirstWrite();
    // EINVAL: a pipe or a device, which has nothing to make durable.
    if (fsync(descriptor_) != 0 && errno != EINVAL) FailFromSystem();
  }

  bool Created() const override { return created_; }

  void Lock() override {
    // Another holder may change the file until this one has the lock.
    sizeAtOpen_.reset();
    const auto deadline = std::chrono::steady_clock::now() + lockTimeout_;
    while (flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) FailFromSystem();
      if (std::chrono::steady_clock::now() >= deadline) Fail(kPermissionDenied);
      std::this_thread::sleep_for(milliseconds(10));
    }
  }

  // A replacement's commit: renamed over the target; written through or in place, nothing moves.
  void Commit() {
    if (committed_) Fail(kPathFileAccessError);
    EmptyBeforeFirstWrite();
    if (kind_ == Kind::Replacement && rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
      FailFromSystem();
    }
    committed_ = true;
  }

  // Makes a replacement's rename durable; written through or in place, no name changed.
  void FlushFolder() {
    if (kind_ == Kind::Replacement) SyncTargetFolder();
  }

  bool InPlace() const { return kind_ != Kind::Replacement; }

 private:
  // The bytes a write reports, or its failure. A write that takes nothing has met a full disk.
  static std::size_t Written(ssize_t count) {
    if (count < 0) {
      if (errno == EINTR) return 0;
      FailFromSystem();
    }
    if (count == 0) Fail(kDiskFull);
    return static_cast<std::size_t>(count);
  }

  // A rewrite keeps the old bytes until the new ones come, so that a run that fails before it
  // writes leaves the last bulletin whole. The emptying is on disk before the first new byte is,
  // so that a power cut cannot leave new bytes in front of the end of the old bulletin.
  void EmptyBeforeFirstWrite() {
    if (kind_ != Kind::Rewrite || !emptyAtFirstWrite_) return;
    if (ftruncate(descriptor_, 0) != 0 || fsync(descriptor_) != 0) FailFromSystem();
    emptyAtFirstWrite_ = false;
  }

  // The listing of the folder kept open since the look for stale replacements saves opening the
  // folder again; without it the folder is opened by name.
  void SyncTargetFolder() {
    if (folder_ == nullptr) return SyncFolder(ParentFolder(targetPath_));
    if (fsync(dirfd(folder_)) != 0 && errno != EINVAL) FailFromSystem();
  }

  int descriptor_;
  milliseconds lockTimeout_;
  Kind kind_;
  std::string temporaryPath_;  // a replacement's new file; empty for every other file
  std::string targetPath_;
  bool created_ = false;   // the open made the file
  DIR* folder_ = nullptr;  // a replacement's listing of its folder, kept for SyncTargetFolder
  bool committed_ = false;
  bool emptyAtFirstWrite_ = true;  // a rewrite not written to yet
  bool mapTried_ = false;
  void* mapped_ = nullptr;  // Map's view, unmapped at the close
  std::size_t mappedSize_ = 0;
  // What the open found, until the first Size or anything that may change the size.
  std::optional<std::int64_t> sizeAtOpen_;
  std::int64_t written_ = 0;  // where the last byte written through WriteAt ends
};

// Removes the replacements of `target` that killed runs left behind. A writer holds a lock on its
// replacement from the moment it creates it until it is renamed or removed, so one that can be
// locked has no living owner; and it must not have been written for a minute, which covers the
// instant between creating and locking and a file system whose locks other machines do not see.
// The listing stays open for the caller (null when the folder cannot be listed): its descriptor
// serves to make the rename of the new file durable, with no second open of the folder.
DIR* RemoveStaleReplacements(const std::string& target) {
  const std::string folder = ParentFolder(target);
  const std::size_t slash = target.find_last_of('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return nullptr;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(listing)) {
    if (!IsReplacementName<char>(entry->d_name, name, std::equal_to<std::string_view>())) {
      continue;
    }
    const std::string path = folder + "/" + entry->d_name;
    const int descriptor = OpenDescriptor(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) continue;
    struct stat info;
    if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && now - info.st_mtime >= 60 &&
        flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
      unlink(path.c_str());
    }
    close(descriptor);
  }
  return listing;
}

// The text of the symbolic link at `path`.
std::string LinkText(const std::string& path) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t length = readlink(path.c_str(), text.data(), text.size());
    if (length < 0) FailFromSystem();
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

// Where a chain of symbolic links ends, and what lstat found at that name.
struct ChainEnd {
  std::string path;
  int links = 0;        // the links followed to get there
  bool exists = false;  // something is there: `info` describes it (a link never)
  struct stat info {};
};

// Where the chain of symbolic links at `path` ends: the first name in it that is no link, which
// may not exist (the target of a dangling link, or a link's text that is no path at all, as the
// "pipe:[123]" of a descriptor in /proc). Run as root, the program follows only links of root's:
// a link of another user's would let that user have root overwrite any file it names.
ChainEnd FollowLinks(std::string path) {
  for (int followed = 0;; ++followed) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return {std::move(path), followed, false, {}};
    if (!S_ISLNK(info.st_mode)) return {std::move(path), followed, true, info};
    if (followed == kMaxLinks) Fail(ErrorCodeFromSystem(ELOOP));
    if (geteuid() == 0 && info.st_uid != 0) Fail(kPermissionDenied);
    std::string text = LinkText(path);
    if (!text.starts_with('/')) {
      // Relative to the folder of the link, as the system reads it.
      std::string folder = ParentFolder(path);
      if (folder != "/") folder += '/';
      text.insert(0, folder);
    }
    path = std::move(text);
  }
}

// The target itself, for writing in place. A FIFO without a reader fails at once rather than
// holding the run; once open, writes wait for the reader as a pipe's do.
std::unique_ptr<SystemFile> OpenDevice(const std::string& path, milliseconds lockTimeout) {
  const int descriptor = OpenDescriptor(path, O_WRONLY | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) FailOpen(errno, path, Opening::Existing);
  auto file = std::make_unique<SystemFile>(descriptor, lockTimeout, Kind::Device);
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) FailFromSystem();
  return file;
}

// The target itself, rewritten in place and locked, so that two runs doing so take turns; null
// when it cannot be opened for writing.
std::unique_ptr<SystemFile> OpenRewrite(const std::string& path, milliseconds lockTimeout) {
  const int descriptor = OpenDescriptor(path, O_WRONLY | O_NOCTTY);
  if (descriptor < 0) return nullptr;
  auto file = std::make_unique<SystemFile>(descriptor, lockTimeout, Kind::Rewrite);
  file->Lock();
  return file;
}

// A new file beside `target`, which `existing` describes when there is one.
std::unique_ptr<SystemFile> OpenBeside(const std::string& target, const struct stat* existing,
                                       milliseconds lockTimeout) {
  // Closed on every way out but the replacement's, which keeps it.
  std::unique_ptr<DIR, int (*)(DIR*)> folder(RemoveStaleReplacements(target), closedir);
  static std::atomic<unsigned> serial{0};
  for (;;) {
    // Beside the target, so that the rename stays on one file system.
    std::string temporary =
        ReplacementName<char>(target, static_cast<unsigned long>(getpid()), ++serial);
    const int descriptor = OpenDescriptor(temporary, O_RDWR | O_CREAT | O_EXCL);
    if (descriptor < 0) {
      const int error = errno;
      if (error == EEXIST) continue;  // left behind by an earlier process of the same id
      // A bulletin the board's user may write in a folder that user may not: rewritten in place.
      if (existing != nullptr && (error == EACCES || error == EPERM)) {
        if (auto file = OpenRewrite(target, lockTimeout)) return file;
      }
      FailOpen(error, temporary, Opening::Creating);
    }
    // Tells RemoveStaleReplacements of other runs that this one is alive.
    flock(descriptor, LOCK_EX | LOCK_NB);
    // The new file keeps the target's permissions. A file system without them (FAT) refuses
    // fchmod, and the file is usable all the same.
    if (existing != nullptr) fchmod(descriptor, existing->st_mode & 07777);
    return std::make_unique<SystemFile>(descriptor, lockTimeout, std::move(temporary), target,
                                        folder.release());
  }
}

// The file that replaces the one at `path`, where the chain of links from `path` has `end`.
std::unique_ptr<SystemFile> ReplaceAt(const std::string& path, const ChainEnd& end,
                                      milliseconds lockTimeout) {
  const std::string& target = end.path;
  // What the path leads to. Without a link that is what lstat found already; through links the
  // system follows them itself, those into /proc among them.
  struct stat info = end.info;
  const bool exists = end.links == 0 ? end.exists : stat(path.c_str(), &info) == 0;
  // Nothing there, or a dangling link: the file is created where the links end.
  if (!exists) return OpenBeside(target, nullptr, lockTimeout);
  if (S_ISDIR(info.st_mode)) Fail(kPathFileAccessError);
  // A device, a FIFO or a socket is written through its own name.
  if (!S_ISREG(info.st_mode)) return OpenDevice(path, lockTimeout);
  if (end.links != 0 &&
      (!end.exists || end.info.st_dev != info.st_dev || end.info.st_ino != info.st_ino)) {
    // The links end at a name that is not the file: a descriptor in /proc of a file that was
    // removed or lives elsewhere. Only its own name reaches it.
    if (auto file = OpenRewrite(path, lockTimeout)) return file;
    FailOpen(errno, path, Opening::Existing);
  }
  return OpenBeside(target, &info, lockTimeout);
}

// The replacement a run writes: its bytes in order, then the commit.
class SystemReplacement final : public Replacement {
 public:
  explicit SystemReplacement(std::unique_ptr<SystemFile> file) : file_(std::move(file)) {}

  void Write(std::string_view bytes) override {
    file_->WriteAt(written_, bytes);
    written_ += static_cast<std::int64_t>(bytes.size());
  }
  void Flush() override { file_->Flush(); }
  void Commit() override { file_->Commit(); }
  void FlushFolder() override { file_->FlushFolder(); }
  bool InPlace() const override { return file_->InPlace(); }

 private:
  std::unique_ptr<SystemFile> file_;
  std::int64_t written_ = 0;
};

}  // namespace

SystemFiles::SystemFiles(milliseconds lockTimeout) : lockTimeout_(lockTimeout) {}

std::unique_ptr<File> SystemFiles::Open(const std::string& path, OpenMode mode) {
  // An empty path names no file, whatever the mode would do with a missing one.
  if (path.empty()) Fail(kFileNotFound);
  // Nearly every name exists as written: one open settles it, and the case-blind search runs
  // only when that open finds nothing.
  std::string written = path;
  std::replace(written.begin(), written.end(), '\\', '/');
  const int flags = mode == OpenMode::ReadShared ? O_RDONLY
                    : mode == OpenMode::Append   ? O_WRONLY | O_APPEND
                                                 : O_RDWR;
  const int found = OpenDescriptor(written, flags);
  if (found >= 0) {
    const auto size = RejectFolder(found);
    return std::make_unique<SystemFile>(found, lockTimeout_, Kind::Plain, size);
  }
  const std::string resolved = ResolvePath(path);
  int descriptor = -1;
  bool created = false;
  switch (mode) {
    case OpenMode::ReadShared:
      descriptor = OpenDescriptor(resolved, O_RDONLY);
      if (descriptor < 0) FailOpen(errno, resolved, Opening::Existing);
      break;
    case OpenMode::Records: descriptor = OpenRecordsDescriptor(resolved, created); break;
    case OpenMode::ExistingRecords:
      descriptor = OpenExistingRecordsDescriptor(resolved);
      if (descriptor < 0) return nullptr;
      break;
    case OpenMode::Append:
      descriptor = OpenCreating(resolved, O_WRONLY | O_APPEND, created);
      if (descriptor < 0) FailOpen(errno, resolved, Opening::Creating);
      break;
  }
  const auto size = RejectFolder(descriptor);
  return std::make_unique<SystemFile>(descriptor, lockTimeout_, Kind::Plain, size, created);
}

std::unique_ptr<Replacement> SystemFiles::OpenReplacement(const std::string& path) {
  if (path.empty()) Fail(kFileNotFound);
  // Nearly every bulletin exists as written, link or file: the first look settles it, and the
  // case-blind search runs only when it finds nothing.
  std::string written = path;
  std::replace(written.begin(), written.end(), '\\', '/');
  ChainEnd end = FollowLinks(written);
  if (end.links == 0 && !end.exists) {
    written = ResolvePath(path);
    end = FollowLinks(written);
  }
  return std::make_unique<SystemReplacement>(ReplaceAt(written, end, lockTimeout_));
}

void SystemFiles::FlushFolder(const std::string& path) {
  if (!path.empty()) SyncFolder(ResolvePath(path));
}

}  // namespace tally::platform
