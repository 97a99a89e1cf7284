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
#include "platform/replacements.h"

namespace tally::platform {

namespace {

using std::chrono::milliseconds;

[[noreturn]] void FailFromSystem(int error = errno) {
  Fail(ErrorCodeFromSystem(error));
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

// A descriptor of an open file or folder, closed with this object.
class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
  Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~Descriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// What an open did: the descriptor it gave, or the error it failed with.
struct Opened {
  Descriptor descriptor;
  int error = 0;         // errno of a failed open
  bool created = false;  // the open made the file

  // Descriptor 0 is a file like any other: a program started with standard input closed gets it
  // for its first open.
  bool failed() const { return descriptor.get() < 0; }
};

Opened OpenDescriptor(const std::string& path, int flags) {
  for (;;) {
    const int descriptor = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (descriptor >= 0) return {Descriptor(descriptor)};
    if (errno != EINTR) return {Descriptor(), errno};
  }
}

// The error code of a failed open of `path`, which was to do what `opening` says.
int OpenFailureCode(const Opened& opened, const std::string& path, Opening opening) {
  return ErrorCodeFromSystem(opened.error,
                             IsFolder(ParentFolder(path)) ? opening : Opening::InMissingFolder);
}

[[noreturn]] void FailOpen(const Opened& opened, const std::string& path, Opening opening) {
  Fail(OpenFailureCode(opened, path, opening));
}

bool IsRefusal(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// A folder whose permissions keep this user from making a file in it; a read-only file system
// takes no write in place either.
bool IsFolderRefusal(int error) {
  return error == EACCES || error == EPERM;
}

// Opens `path` with `access`, creating the file when it is missing. Exclusive creation tells this
// open from another node's that made the file a moment before; it fails on a link that leads
// nowhere, whose file the plain create makes.
Opened OpenCreating(const std::string& path, int access) {
  Opened opened = OpenDescriptor(path, access);
  if (!opened.failed() || opened.error != ENOENT) return opened;
  opened = OpenDescriptor(path, access | O_CREAT | O_EXCL);
  opened.created = !opened.failed();
  if (!opened.failed() || opened.error != EEXIST) return opened;
  return OpenDescriptor(path, access | O_CREAT);
}

enum class Create { IfMissing, Never };

// A file of records: read and write asked for, then write alone, then read alone, each next one
// only when the system refuses the one before; a failure is the first open's. A file that is never
// created is not opened to write alone: a file kept by appending must be read to find its end.
Opened OpenRecords(const std::string& path, Create create) {
  Opened first;
  for (const int access : {O_RDWR, O_WRONLY, O_RDONLY}) {
    if (access == O_WRONLY && create == Create::Never) continue;
    Opened opened = access != O_RDONLY && create == Create::IfMissing
                        ? OpenCreating(path, access)
                        : OpenDescriptor(path, access);
    if (!opened.failed()) return opened;
    const bool refused = IsRefusal(opened.error);
    if (first.error == 0) first = std::move(opened);
    if (!refused) break;
  }
  return first;
}

// Opening a folder read-only succeeds on this system; the run must learn at the open that the
// name is not a file. The file's size as the look found it, if it could look.
std::optional<std::int64_t> RejectFolder(int descriptor) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) return std::nullopt;
  if (S_ISDIR(info.st_mode)) Fail(kPathFileAccessError);
  return info.st_size;
}

// How far a write got: the bytes it wrote, and the errno that stopped it (0 when all went).
struct Written {
  std::size_t done = 0;
  int error = 0;
};

// The one write loop: all of `bytes` at `offset`, or without one where the descriptor stands (a
// file opened to append, a file written from its start in order, a device). A write cut short by
// a signal or a full pipe goes on with the rest; one that takes nothing has met a full disk.
Written WriteAll(int descriptor, std::string_view bytes, std::optional<std::int64_t> offset) {
  Written written;
  while (written.done < bytes.size()) {
    const char* const data = bytes.data() + written.done;
    const std::size_t size = bytes.size() - written.done;
    const ssize_t count =
        offset ? pwrite(descriptor, data, size,
                        static_cast<off_t>(*offset + static_cast<std::int64_t>(written.done)))
               : write(descriptor, data, size);
    if (count > 0) {
      written.done += static_cast<std::size_t>(count);
    } else if (count == 0 || errno != EINTR) {
      written.error = count == 0 ? ENOSPC : errno;
      break;
    }
  }
  return written;
}

// Makes what was written through `descriptor` durable: a file's bytes, or the names of a folder.
// EINVAL is a pipe or a device, or a file system that cannot sync a folder: nothing this run can
// make durable there, and no failure.
void Sync(int descriptor) {
  if (fsync(descriptor) != 0 && errno != EINVAL) FailFromSystem();
}

// The same for a file's bytes alone, and what reading them back needs (its length): the
// promise a run asks of a flush, without the rest of its metadata.
void SyncData(int descriptor) {
  if (fdatasync(descriptor) != 0 && errno != EINVAL) FailFromSystem();
}

// The names of the folder at `folder`. A folder that cannot be opened has nothing this run can
// make durable either.
void SyncFolder(const std::string& folder) {
  const Opened opened = OpenDescriptor(folder, O_RDONLY | O_DIRECTORY);
  if (!opened.failed()) Sync(opened.descriptor.get());
}

// An exclusive lock on `descriptor`, waiting for another holder up to `timeout`.
void Lock(int descriptor, milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) FailFromSystem();
    if (std::chrono::steady_clock::now() >= deadline) FailHeldLock(timeout);
    std::this_thread::sleep_for(milliseconds(10));
  }
}

// A file opened by SystemFiles::Open: to read, for records or to append.
class SystemFile final : public File {
 public:
  // `path` is where the open found or made the file.
  SystemFile(Opened opened, std::string path, milliseconds lockTimeout,
             std::optional<std::int64_t> sizeAtOpen)
      : descriptor_(std::move(opened.descriptor)),
        path_(std::move(path)),
        lockTimeout_(lockTimeout),
        created_(opened.created),
        sizeAtOpen_(sizeAtOpen) {}

  ~SystemFile() override {
    if (mapped_ != nullptr) munmap(mapped_, mappedSize_);
  }

  std::int64_t Size() override {
    // The first size asked for right after the open is the one the open found.
    if (sizeAtOpen_) return *std::exchange(sizeAtOpen_, std::nullopt);
    struct stat info;
    if (fstat(descriptor_.get(), &info) != 0) FailFromSystem();
    return info.st_size;
  }

  std::size_t ReadAt(std::int64_t offset, char* data, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t count = pread(descriptor_.get(), data + done, size - done,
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
                        MAP_PRIVATE | MAP_POPULATE, descriptor_.get(), 0);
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
    sizeAtOpen_.reset();
    const std::int64_t oldSize = Size();
    const Written written = WriteAll(descriptor_.get(), bytes, offset);
    if (written.error != 0) {
      // A full disk can take part of a record past the old end: it goes again, so the file
      // holds the whole write or none of it. Writes inside the file need no new space.
      if (written.done > 0 && Size() > oldSize) {
        ftruncate(descriptor_.get(), static_cast<off_t>(oldSize));
      }
      FailFromSystem(written.error);
    }
  }

  void Append(std::string_view bytes) override {
    // One write for the whole text, so that records appended by several nodes at once do not
    // interleave; only a short write (a full disk, a signal) continues with a second one.
    sizeAtOpen_.reset();
    const Written written = WriteAll(descriptor_.get(), bytes, std::nullopt);
    if (written.error != 0) {
      if (written.done == 0) RemoveIfMadeEmpty();
      FailFromSystem(written.error);
    }
  }

  void Truncate(std::int64_t size) override {
    sizeAtOpen_.reset();
    if (ftruncate(descriptor_.get(), static_cast<off_t>(size)) == 0) return;
    // A file that could be opened for reading alone refuses to be cut with EINVAL, as if the size
    // were bad: it is the write that this user may not make, as a write there fails with EBADF.
    const int error = errno;
    const int flags = fcntl(descriptor_.get(), F_GETFL);
    FailFromSystem(error == EINVAL && flags >= 0 && (flags & O_ACCMODE) == O_RDONLY ? EBADF
                                                                                    : error);
  }

  void Flush() override { SyncData(descriptor_.get()); }

  bool Created() const override { return created_; }

  void Lock() override {
    // Another holder may change the file until this one has the lock.
    sizeAtOpen_.reset();
    platform::Lock(descriptor_.get(), lockTimeout_);
  }

 private:
  // A file this open made, and that is still empty: removed, so that an append that wrote
  // nothing (a full disk's ERROR.LOG) leaves no empty file behind. Only while its name still
  // leads to this file; another node that opened it meanwhile has met the same full disk.
  void RemoveIfMadeEmpty() {
    if (!created_) return;
    struct stat open;
    struct stat named;
    if (fstat(descriptor_.get(), &open) != 0 || open.st_size != 0) return;
    if (lstat(path_.c_str(), &named) != 0 || named.st_dev != open.st_dev ||
        named.st_ino != open.st_ino) {
      return;
    }
    if (unlink(path_.c_str()) == 0) created_ = false;
  }

  Descriptor descriptor_;
  std::string path_;
  milliseconds lockTimeout_;
  bool created_ = false;
  bool mapTried_ = false;
  void* mapped_ = nullptr;  // Map's view, unmapped at the close
  std::size_t mappedSize_ = 0;
  // What the open found, until the first Size or anything that may change the size.
  std::optional<std::int64_t> sizeAtOpen_;
};

// An open listing of a folder, closed with this object.
using Listing = std::unique_ptr<DIR, int (*)(DIR*)>;

// The file a replacement writes: for a new file beside the target, also its name, the target's,
// and the listing of the target's folder when there is one, which makes the rename durable without
// a second open of the folder.
class ReplacementDescriptor final : public ReplacementHandle {
 public:
  explicit ReplacementDescriptor(Descriptor descriptor, std::string path = {},
                                 std::string target = {}, Listing folder = {nullptr, closedir})
      : descriptor_(std::move(descriptor)),
        path_(std::move(path)),
        target_(std::move(target)),
        folder_(std::move(folder)) {}

  void Write(std::string_view bytes) override {
    const Written written = WriteAll(descriptor_.get(), bytes, std::nullopt);
    if (written.error != 0) FailFromSystem(written.error);
  }
  void Sync() override { platform::SyncData(descriptor_.get()); }
  void Truncate() override {
    if (ftruncate(descriptor_.get(), 0) != 0 || fsync(descriptor_.get()) != 0) FailFromSystem();
  }
  void Lock(milliseconds timeout) override { platform::Lock(descriptor_.get(), timeout); }
  void Rename() override {
    if (rename(path_.c_str(), target_.c_str()) != 0) FailFromSystem();
  }
  void SyncRename() override {
    if (folder_ == nullptr) return SyncFolder(ParentFolder(target_));
    platform::Sync(dirfd(folder_.get()));
  }
  void Unlink() override { unlink(path_.c_str()); }

 private:
  Descriptor descriptor_;
  std::string path_;  // beside the target, so that the rename stays on one file system
  std::string target_;
  Listing folder_;
};

// Removes the replacements of `target` that killed runs left behind. A writer holds a lock on its
// replacement from the moment it creates it until it is renamed or removed, so one that can be
// locked has no living owner; and it must not have been written for a minute, which covers the
// instant between creating and locking and a file system whose locks other machines do not see.
// The listing stays open for the caller (null when the folder cannot be listed): its descriptor
// serves to make the rename of the new file durable, with no second open of the folder.
Listing RemoveStaleReplacements(const std::string& target) {
  const std::string folder = ParentFolder(target);
  const std::size_t slash = target.find_last_of('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  Listing listing(opendir(folder.c_str()), closedir);
  if (listing == nullptr) return listing;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(listing.get())) {
    if (!IsReplacementName<char>(entry->d_name, name, std::equal_to<std::string_view>())) {
      continue;
    }
    const std::string path = folder + "/" + entry->d_name;
    const Opened opened = OpenDescriptor(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (opened.failed()) continue;
    const int descriptor = opened.descriptor.get();
    struct stat info;
    if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && now - info.st_mtime >= 60 &&
        flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
      unlink(path.c_str());
    }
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

// How a replacement of the file at `path` takes its place, where the chain of links from `path`
// has `end`: every choice but the one that only making the new file tells (whether the folder takes
// it) is made here, for the run's replacements and the check's looks alike.
struct ReplacementPlan {
  ReplacementLook::Way way = ReplacementLook::Way::Beside;
  bool exists = false;  // something is there: `info` describes what the path leads to
  struct stat info {};
};

ReplacementPlan PlanReplacement(const std::string& path, const ChainEnd& end) {
  ReplacementPlan plan;
  // What the path leads to. Without a link that is what lstat found already; through links the
  // system follows them itself, those into /proc among them.
  plan.info = end.info;
  plan.exists = end.links == 0 ? end.exists : stat(path.c_str(), &plan.info) == 0;
  if (plan.exists && S_ISDIR(plan.info.st_mode)) Fail(kPathFileAccessError);
  if (plan.exists && !S_ISREG(plan.info.st_mode)) {
    // A device, a FIFO or a socket is written through its own name.
    plan.way = ReplacementLook::Way::Through;
  } else if (plan.exists && end.links != 0 &&
             (!end.exists || end.info.st_dev != plan.info.st_dev ||
              end.info.st_ino != plan.info.st_ino)) {
    // The links end at a name that is not the file: a descriptor in /proc of a file that was
    // removed or lives elsewhere. Only its own name reaches it.
    plan.way = ReplacementLook::Way::InPlace;
  }
  return plan;
}

// The replacement of the file at `path`, where the chain of links from `path` has `end`.
std::unique_ptr<Replacement> ReplaceAt(const std::string& path, const ChainEnd& end,
                                       milliseconds lockTimeout) {
  const std::string& target = end.path;
  const ReplacementPlan plan = PlanReplacement(path, end);
  if (plan.way == ReplacementLook::Way::Through) {
    // A FIFO without a reader fails at once rather than holding the run; once open, writes wait
    // for the reader as a pipe's do.
    Opened device = OpenDescriptor(path, O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (device.failed()) FailOpen(device, path, Opening::Existing);
    const int flags = fcntl(device.descriptor.get(), F_GETFL);
    if (flags < 0 || fcntl(device.descriptor.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
      FailFromSystem();
    }
    return MakeWriteThrough(std::make_unique<ReplacementDescriptor>(std::move(device.descriptor)));
  }
  if (plan.way == ReplacementLook::Way::InPlace) {
    Opened itself = OpenDescriptor(path, O_WRONLY | O_NOCTTY);
    if (itself.failed()) FailOpen(itself, path, Opening::Existing);
    return MakeRewriteInPlace(std::make_unique<ReplacementDescriptor>(std::move(itself.descriptor)),
                              lockTimeout);
  }

  // A new file beside the target, which is created there when it is missing (or the links that
  // lead to it lead nowhere).
  Listing folder = RemoveStaleReplacements(target);
  static std::atomic<unsigned> serial{0};
  for (;;) {
    std::string beside =
        ReplacementName<char>(target, static_cast<unsigned long>(getpid()), ++serial);
    Opened created = OpenDescriptor(beside, O_RDWR | O_CREAT | O_EXCL);
    if (!created.failed()) {
      // The new file keeps the target's permissions (a file system without them, FAT, refuses
      // fchmod, and the file serves all the same), and a lock from its creation on tells
      // RemoveStaleReplacements of other runs that its writer is alive.
      const int descriptor = created.descriptor.get();
      flock(descriptor, LOCK_EX | LOCK_NB);
      if (plan.exists) fchmod(descriptor, plan.info.st_mode & 07777);
      return MakeNewFileBeside(std::make_unique<ReplacementDescriptor>(
          std::move(created.descriptor), std::move(beside), target, std::move(folder)));
    }
    if (created.error == EEXIST) continue;  // left behind by an earlier process of the same id
    // A bulletin the board's user may write in a folder that user may not: rewritten in place.
    if (plan.exists && IsFolderRefusal(created.error)) {
      Opened itself = OpenDescriptor(target, O_WRONLY | O_NOCTTY);
      if (!itself.failed()) {
        return MakeRewriteInPlace(
            std::make_unique<ReplacementDescriptor>(std::move(itself.descriptor)), lockTimeout);
      }
    }
    FailOpen(created, beside, Opening::Creating);
  }
}

// The path of a replacement as the system spells it, and where its chain of links ends. Nearly
// every bulletin exists as written, link or file: the first look settles it, and the case-blind
// search runs only when it finds nothing.
std::pair<std::string, ChainEnd> ReplacementChain(const std::string& path) {
  std::string written = path;
  std::replace(written.begin(), written.end(), '\\', '/');
  ChainEnd end = FollowLinks(written);
  if (end.links == 0 && !end.exists) {
    written = ResolvePath(path);
    end = FollowLinks(written);
  }
  return {std::move(written), std::move(end)};
}

// errno of asking whether this process may do `mode` (W_OK, X_OK) at `path`, judged for its
// effective user as an open is; 0 when it may. Nothing is opened.
int AccessError(const std::string& path, int mode) {
  return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

// The code of making a file in `folder`, 0 when it would be made.
int CreateCode(const std::string& folder) {
  const int error = AccessError(folder, W_OK | X_OK);
  if (error == 0) return 0;
  return ErrorCodeFromSystem(error,
                             IsFolder(folder) ? Opening::Creating : Opening::InMissingFolder);
}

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
  Opened opened = OpenDescriptor(written, flags);
  if (opened.failed()) {
    std::string resolved = ResolvePath(path);
    Opening opening = Opening::Existing;
    switch (mode) {
      case OpenMode::ReadShared: opened = OpenDescriptor(resolved, O_RDONLY); break;
      case OpenMode::Records:
        opened = OpenRecords(resolved, Create::IfMissing);
        opening = Opening::Creating;
        break;
      case OpenMode::ExistingRecords: opened = OpenRecords(resolved, Create::Never); break;
      case OpenMode::Append:
        opened = OpenCreating(resolved, O_WRONLY | O_APPEND);
        opening = Opening::Creating;
        break;
    }
    if (opened.failed()) {
      const int code = OpenFailureCode(opened, resolved, opening);
      // A file kept only when the sysop has made it: missing from a folder that is there, it is
      // no failure.
      if (mode == OpenMode::ExistingRecords && code == kFileNotFound) return nullptr;
      Fail(code);
    }
    written = std::move(resolved);
  }
  const auto size = RejectFolder(opened.descriptor.get());
  return std::make_unique<SystemFile>(std::move(opened), std::move(written), lockTimeout_, size);
}

std::unique_ptr<Replacement> SystemFiles::OpenReplacement(const std::string& path) {
  if (path.empty()) Fail(kFileNotFound);
  const auto [written, end] = ReplacementChain(path);
  return ReplaceAt(written, end, lockTimeout_);
}

void SystemFiles::FlushFolder(const std::string& path) {
  if (!path.empty()) SyncFolder(ResolvePath(path));
}

Entry SystemFiles::Look(const std::string& path) {
  if (path.empty()) return {EntryKind::Missing, kFileNotFound};
  const std::string resolved = ResolvePath(path);
  struct stat info;
  if (stat(resolved.c_str(), &info) != 0) {
    const int error = errno;
    if (error != ENOENT) return {EntryKind::Missing, ErrorCodeFromSystem(error, Opening::Creating)};
    // An open that creates the file makes it in the folder of its path.
    return {EntryKind::Missing, CreateCode(ParentFolder(resolved))};
  }
  if (S_ISDIR(info.st_mode)) return {EntryKind::Folder, kPathFileAccessError};
  const int error = AccessError(resolved, W_OK);
  return {S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Device,
          error == 0 ? 0 : ErrorCodeFromSystem(error)};
}

ReplacementLook SystemFiles::LookAtReplacement(const std::string& path) {
  ReplacementLook look;
  try {
    if (path.empty()) Fail(kFileNotFound);
    const auto [written, end] = ReplacementChain(path);
    look.target = end.path;
    look.link = end.links != 0;
    const ReplacementPlan plan = PlanReplacement(written, end);
    look.way = plan.way;
    look.exists = plan.exists;
    if (plan.way == ReplacementLook::Way::Through) look.fifo = S_ISFIFO(plan.info.st_mode);
    if (plan.way != ReplacementLook::Way::Beside) {
      const int error = AccessError(written, W_OK);
      if (error != 0) look.code = ErrorCodeFromSystem(error);
      return look;
    }
    const std::string folder = ParentFolder(end.path);
    const int refused = AccessError(folder, W_OK | X_OK);
    if (refused == 0) return look;
    if (plan.exists && IsFolderRefusal(refused) && AccessError(end.path, W_OK) == 0) {
      look.way = ReplacementLook::Way::InPlace;
      return look;
    }
    look.code = CreateCode(folder);
  } catch (const Failure& failure) {
    look.code = failure.code();
  }
  return look;
}

}  // namespace tally::platform
