#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/error_codes.h"
#include "platform/failure.h"
#include "platform/replacement_name.h"

namespace tally::platform {

namespace {

using std::chrono::milliseconds;

// Several nodes append to ERROR.LOG, which each opens unshared, and the board may be reading the
// bulletin when a run replaces it. Both waits are short: a record must not be lost, but a run
// must not hang behind a file that stays held.
constexpr milliseconds kHeldFileWait{2000};
constexpr milliseconds kRetryPause{10};

// Lock() takes one byte far past any data the program writes, so the lock only keeps other
// lockers out, as an advisory lock would; a byte range lock on the data itself would also stop
// every read and write of another handle, the board's among them.
constexpr DWORD kLockOffsetHigh = 0;
constexpr DWORD kLockOffsetLow = 0x7FFFFFFF;

[[noreturn]] void FailFromSystem(DWORD error, Opening opening = Opening::Existing) {
  Fail(ErrorCodeFromSystem(static_cast<int>(error), opening));
}

[[noreturn]] void FailFromLastError() {
  FailFromSystem(GetLastError());
}

// Paths are code page 437 text like everything else the run handles. Windows takes "\" and "/"
// alike and finds names without regard to case by itself.
std::wstring WidePath(const std::string& path) {
  if (path.empty()) return {};
  const UINT codePage = IsValidCodePage(437) ? 437 : CP_ACP;
  const int size = static_cast<int>(path.size());
  const int length = MultiByteToWideChar(codePage, 0, path.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, path.data(), size, wide.data(), length);
  return wide;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsHeld(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

[[noreturn]] void FailOpen(DWORD error, const std::wstring& path, Opening opening) {
  // Windows refuses to open a folder as a file with "access denied"; the run reports that the
  // name is not a file.
  if (error == ERROR_ACCESS_DENIED && IsFolder(path)) Fail(kPathFileAccessError);
  FailFromSystem(error, opening);
}

HANDLE Create(const std::wstring& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// OPEN_ALWAYS tells whether the file was there: ERROR_ALREADY_EXISTS after an open that succeeds.
bool MadeByOpen() {
  return GetLastError() != ERROR_ALREADY_EXISTS;
}

HANDLE OpenRecordsHandle(const std::wstring& path, bool& created) {
  DWORD firstError = 0;
  for (const DWORD access :
       {DWORD{GENERIC_READ | GENERIC_WRITE}, DWORD{GENERIC_WRITE}, DWORD{GENERIC_READ}}) {
    const HANDLE handle = Create(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
    if (handle != INVALID_HANDLE_VALUE) {
      created = MadeByOpen();
      return handle;
    }
    const DWORD error = GetLastError();
    if (firstError == 0) firstError = error;
    if (error != ERROR_ACCESS_DENIED) break;
  }
  FailOpen(firstError, path, Opening::Creating);
}

// As OpenRecordsHandle, for a file that must be there already: INVALID_HANDLE_VALUE when it is
// not (in a folder that is). Write alone is not tried: a file kept by appending must be read to
// find its end.
HANDLE OpenExistingRecordsHandle(const std::wstring& path) {
  DWORD firstError = 0;
  for (const DWORD access : {DWORD{GENERIC_READ | GENERIC_WRITE}, DWORD{GENERIC_READ}}) {
    const HANDLE handle = Create(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    const DWORD error = GetLastError();
    if (firstError == 0) firstError = error;
    if (error != ERROR_ACCESS_DENIED) break;
  }
  if (firstError == ERROR_FILE_NOT_FOUND) return INVALID_HANDLE_VALUE;
  FailOpen(firstError, path, Opening::Existing);
}

// ERROR.LOG is opened unshared; another node appending its record holds it for a moment.
HANDLE OpenAppendHandle(const std::wstring& path, bool& created) {
  const auto deadline = std::chrono::steady_clock::now() + kHeldFileWait;
  for (;;) {
    const HANDLE handle =
        Create(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, 0, OPEN_ALWAYS);
    if (handle != INVALID_HANDLE_VALUE) {
      created = MadeByOpen();
      return handle;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION || std::chrono::steady_clock::now() >= deadline) {
      FailOpen(error, path, Opening::Creating);
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

// A negative offset is an invalid argument to the system; as an OVERLAPPED offset, all ones would
// even mean the end of the file.
void RejectNegative(std::int64_t offset) {
  if (offset < 0) Fail(kPathFileAccessError);
}

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// One call moves at most this much, so a count always fits a DWORD.
constexpr std::size_t kMaxChunk = 1u << 30;

// What a file opened by SystemFiles is, which decides how it is written and what its commit does.
enum class Kind {
  Plain,        // opened to read, for records or to append
  Replacement,  // a new file beside the target, renamed over it at the commit
  Rewrite,      // the target itself, emptied at the first write: its folder takes no new file
  Device,       // a device or a pipe, written through in the order of the writes; never replaced
};

class SystemFile final : public File {
 public:
  SystemFile(HANDLE handle, milliseconds lockTimeout, Kind kind = Kind::Plain, bool created = false)
      : handle_(handle), lockTimeout_(lockTimeout), kind_(kind), created_(created) {}
  SystemFile(HANDLE handle, milliseconds lockTimeout, std::wstring temporaryPath,
             std::wstring targetPath)
      : handle_(handle),
        lockTimeout_(lockTimeout),
        kind_(Kind::Replacement),
        temporaryPath_(std::move(temporaryPath)),
        targetPath_(std::move(targetPath)) {}
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  ~SystemFile() override {
    if (mapped_ != nullptr) UnmapViewOfFile(mapped_);
    if (handle_ != INVALID_HANDLE_VALUE) {
      // Windows frees the locks of a closed handle in its own time; the next node should not wait.
      if (locked_) {
        OVERLAPPED at = LockPosition();
        UnlockFileEx(handle_, 0, 1, 0, &at);
      }
      CloseHandle(handle_);
    }
    if (kind_ == Kind::Replacement && !committed_) DeleteFileW(temporaryPath_.c_str());
  }

  std::int64_t Size() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size)) FailFromLastError();
    return size.QuadPart;
  }

  std::size_t ReadAt(std::int64_t offset, char* data, std::size_t size) override {
    RejectNegative(offset);
    std::size_t done = 0;
    while (done < size) {
      OVERLAPPED at = At(static_cast<std::uint64_t>(offset) + done);
      DWORD count = 0;
      if (!ReadFile(handle_, data + done, static_cast<DWORD>(std::min(size - done, kMaxChunk)),
                    &count, &at)) {
        const DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF) break;
        FailFromSystem(error);
      }
      if (count == 0) break;
      done += count;
    }
    return done;
  }

  std::optional<std::string_view> Map() override {
    if (!mapTried_) {
      mapTried_ = true;
      LARGE_INTEGER size;
      // An empty file has nothing to map: the system refuses a mapping of no bytes.
      if (handle_ != INVALID_HANDLE_VALUE && GetFileType(handle_) == FILE_TYPE_DISK &&
          GetFileSizeEx(handle_, &size) && size.QuadPart > 0 &&
          static_cast<std::uint64_t>(size.QuadPart) <= (std::numeric_limits<std::size_t>::max)()) {
        // The view keeps the mapping alive once its own handle is closed.
        const HANDLE mapping = CreateFileMappingW(handle_, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping != nullptr) {
          mapped_ = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
          CloseHandle(mapping);
          mappedSize_ = static_cast<std::size_t>(size.QuadPart);
        }
      }
    }
    if (mapped_ == nullptr) return std::nullopt;
    return std::string_view(static_cast<const char*>(mapped_), mappedSize_);
  }

  void WriteAt(std::int64_t offset, std::string_view bytes) override {
    RejectNegative(offset);
    // A device has no positions: it takes the bytes as they come.
    if (kind_ == Kind::Device) return WriteInOrder(bytes);
    EmptyBeforeFirstWrite();
    const std::int64_t oldSize = Size();
    std::size_t done = 0;
    while (done < bytes.size()) {
      OVERLAPPED at = At(static_cast<std::uint64_t>(offset) + done);
      const DWORD error = Write(bytes.substr(done), &at, done);
      if (error != ERROR_SUCCESS) {
        // A full disk can take part of a record past the old end: it goes again, so the file
        // holds the whole write or none of it. Writes inside the file need no new space.
        CutBack(oldSize);
        FailFromSystem(error);
      }
    }
  }

  void Append(std::string_view bytes) override {
    // One write for the whole text, so that records appended by several nodes at once do not
    // interleave; only a short write continues with a second one. An offset of all ones writes
    // at the end of the file whatever the handle's access.
    if (kind_ == Kind::Device) return WriteInOrder(bytes);
    EmptyBeforeFirstWrite();
    std::size_t done = 0;
    while (done < bytes.size()) {
      OVERLAPPED atEnd{};
      atEnd.Offset = 0xFFFFFFFF;
      atEnd.OffsetHigh = 0xFFFFFFFF;
      const DWORD error = Write(bytes.substr(done), &atEnd, done);
      if (error != ERROR_SUCCESS) FailFromSystem(error);
    }
  }

  void Truncate(std::int64_t size) override {
    emptyAtFirstWrite_ = false;
    LARGE_INTEGER position;
    position.QuadPart = size;
    if (!SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) {
      FailFromLastError();
    }
  }

  void Flush() override {
    // A rewrite that was given nothing ends empty, as a replacement would.
    EmptyBeforeFirstWrite();
    // A device has nothing to make durable; some refuse to flush (NUL does under Wine).
    if (FlushFileBuffers(handle_) || kind_ == Kind::Device) return;
    const DWORD error = GetLastError();
    // A console or a pipe has nothing to make durable.
    if (error != ERROR_INVALID_HANDLE && error != ERROR_INVALID_FUNCTION) FailFromSystem(error);
  }

  bool Created() const override { return created_; }

  void Lock() override {
    const auto deadline = std::chrono::steady_clock::now() + lockTimeout_;
    for (;;) {
      OVERLAPPED at = LockPosition();
      if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        locked_ = true;
        return;
      }
      const DWORD error = GetLastError();
      if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) FailFromSystem(error);
      if (std::chrono::steady_clock::now() >= deadline) Fail(kPermissionDenied);
      std::this_thread::sleep_for(kRetryPause);
    }
  }

  // The new bulletin goes in place whole or not at all. While another program holds the old one
  // open without sharing its deletion, Windows refuses to replace it; the commit tries again for
  // a short while and then gives up with "permission denied", removing the new file: the old
  // bulletin stays as it was, and the next run writes the day's callers again from TALLYDAY.DAT.
  // The rename is written through: on disk when MoveFileExW returns, so that the folder's flush
  // has nothing left to do.
  void Commit() {
    if (committed_) Fail(kPathFileAccessError);
    EmptyBeforeFirstWrite();
    if (kind_ != Kind::Replacement) {
      committed_ = true;
      return;
    }
    // The new file is opened unshared; it cannot be renamed while this handle is open.
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    const auto deadline = std::chrono::steady_clock::now() + kHeldFileWait;
    for (;;) {
      if (MoveFileExW(temporaryPath_.c_str(), targetPath_.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        committed_ = true;
        return;
      }
      const DWORD error = GetLastError();
      if (!IsHeld(error) || std::chrono::steady_clock::now() >= deadline) {
        FailFromSystem(error);  // the destructor removes the new file
      }
      std::this_thread::sleep_for(kRetryPause);
    }
  }

  bool InPlace() const { return kind_ != Kind::Replacement; }

 private:
  static OVERLAPPED LockPosition() {
    OVERLAPPED at{};
    at.Offset = kLockOffsetLow;
    at.OffsetHigh = kLockOffsetHigh;
    return at;
  }

  // A rewrite keeps the old bytes until the new ones come, so that a run that fails before it
  // writes leaves the last bulletin whole. The emptying is on disk before the first new byte is,
  // so that a power cut cannot leave new bytes in front of the end of the old bulletin.
  void EmptyBeforeFirstWrite() {
    if (kind_ != Kind::Rewrite || !emptyAtFirstWrite_) return;
    Truncate(0);
    if (!FlushFileBuffers(handle_)) FailFromLastError();
  }

  // A device's writes, without a position: a console or a pipe takes none.
  void WriteInOrder(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const DWORD error = Write(bytes.substr(done), nullptr, done);
      if (error != ERROR_SUCCESS) FailFromSystem(error);
    }
  }

  // One WriteFile: adds the bytes it took to `done`, or returns its error. A write that takes
  // nothing has met a full disk.
  DWORD Write(std::string_view bytes, OVERLAPPED* at, std::size_t& done) {
    DWORD count = 0;
    if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kMaxChunk)),
                   &count, at)) {
      return GetLastError();
    }
    if (count == 0) return ERROR_DISK_FULL;
    done += count;
    return ERROR_SUCCESS;
  }

  // Takes back what a failed write added past `oldSize`. The run reports the write's own failure,
  // so a failure here adds nothing to that.
  void CutBack(std::int64_t oldSize) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size) || size.QuadPart <= oldSize) return;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = oldSize;
    SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end);
  }

  HANDLE handle_;
  milliseconds lockTimeout_;
  Kind kind_;
  std::wstring temporaryPath_;  // a replacement's new file; empty for every other file
  std::wstring targetPath_;
  bool created_ = false;  // the open made the file
  bool committed_ = false;
  bool locked_ = false;
  bool emptyAtFirstWrite_ = true;  // a rewrite not written to yet
  bool mapTried_ = false;
  void* mapped_ = nullptr;  // Map's view, unmapped at the close
  std::size_t mappedSize_ = 0;
};

// Windows finds names without regard to case, so the names of leftover replacements are compared
// so too.
bool SameName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// A leftover must not have been written for this long (in FILETIME's 100 ns units). That covers
// the moment between a run closing its replacement and renaming it, when nothing holds the file.
constexpr std::uint64_t kStaleAge = 60ull * 10'000'000;

std::uint64_t Ticks(const FILETIME& time) {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// A run holds its replacement open unshared from the moment it creates it until just before it
// renames it, so an open that asks to delete the file, sharing nothing, fails with a sharing
// violation while that run lives; once that open succeeds, no run can open the file until it is
// gone. Windows closes the handles of a killed run, so this needs no lock.
void RemoveIfStale(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;  // held by a living run, or not a file
  BY_HANDLE_FILE_INFORMATION info;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  if (GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
      Ticks(now) >= Ticks(info.ftLastWriteTime) + kStaleAge) {
    FILE_DISPOSITION_INFO removal{TRUE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &removal, sizeof removal);
  }
  CloseHandle(handle);
}

// Removes the replacements of `target` that killed runs left behind.
void RemoveStaleReplacements(const std::wstring& target) {
  const std::size_t separator = target.find_last_of(L"\\/:");
  const std::size_t nameStart = separator == std::wstring::npos ? 0 : separator + 1;
  const std::wstring folder = target.substr(0, nameStart);
  const std::wstring_view name = std::wstring_view(target).substr(nameStart);
  WIN32_FIND_DATAW entry;
  const HANDLE listing = FindFirstFileExW((target + L".*").c_str(), FindExInfoBasic, &entry,
                                          FindExSearchNameMatch, nullptr, 0);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    if (IsReplacementName<wchar_t>(entry.cFileName, name, SameName)) {
      RemoveIfStale(folder + entry.cFileName);
    }
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle closed when it goes out of scope, unless it was taken.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() {
    if (valid()) CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE Take() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

// The file a symbolic link or another reparse point leads to, as the system names it; the link
// itself when that file cannot be opened (a link that names no file).
std::wstring LinkedFile(const std::wstring& link) {
  const OwnedHandle file(CreateFileW(link.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid()) return link;
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(file.get(), name.data(), static_cast<DWORD>(name.size()), 0);
    if (length == 0) return link;
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(length);  // the size asked for, with its terminating null
  }
}

// The target itself, rewritten in place where its folder takes no new file, and locked, so that
// two runs doing so take turns; null when it cannot be opened for writing. The board may go on
// reading it meanwhile.
std::unique_ptr<SystemFile> OpenRewrite(const std::wstring& target, milliseconds lockTimeout) {
  const HANDLE handle = Create(target, GENERIC_WRITE, kShareAll, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  auto file = std::make_unique<SystemFile>(handle, lockTimeout, Kind::Rewrite);
  file->Lock();
  return file;
}

std::unique_ptr<SystemFile> ReplaceAt(const std::wstring& path, milliseconds lockTimeout) {
  std::wstring target = path;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // A link stays: the file it leads to is replaced, by a new file beside that one.
    target = LinkedFile(path);
    attributes = GetFileAttributesW(target.c_str());
  }
  // Refused now rather than at the rename, after the whole bulletin has been written.
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) Fail(kPathFileAccessError);
    if (attributes & FILE_ATTRIBUTE_READONLY) Fail(kPermissionDenied);
  }
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  {
    // A device (NUL, CON) or a pipe is written through and never replaced. A file's open is
    // closed at once: held, it would keep the board from opening the bulletin unshared.
    OwnedHandle opened(Create(target, GENERIC_WRITE, kShareAll, OPEN_EXISTING));
    if (opened.valid() && GetFileType(opened.get()) != FILE_TYPE_DISK) {
      return std::make_unique<SystemFile>(opened.Take(), lockTimeout, Kind::Device);
    }
  }
  RemoveStaleReplacements(target);
  static std::atomic<unsigned> serial{0};
  for (;;) {
    // Beside the target, so that the rename stays on one volume.
    std::wstring temporary = ReplacementName<wchar_t>(target, GetCurrentProcessId(), ++serial);
    // Unshared, and held until the commit: that tells RemoveStaleReplacements of other runs that
    // this one is alive.
    const HANDLE handle = Create(temporary, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS) continue;  // left behind by an earlier process of the same id
      if (error == ERROR_ACCESS_DENIED && exists) {
        if (auto file = OpenRewrite(target, lockTimeout)) return file;
      }
      FailOpen(error, temporary, Opening::Creating);
    }
    return std::make_unique<SystemFile>(handle, lockTimeout, std::move(temporary), target);
  }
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
  // The commit's rename is written through (MOVEFILE_WRITE_THROUGH): nothing is left to flush.
  void FlushFolder() override {}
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
  const std::wstring wide = WidePath(path);
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool created = false;
  switch (mode) {
    case OpenMode::ReadShared:
      handle = Create(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      OPEN_EXISTING);
      if (handle == INVALID_HANDLE_VALUE) FailOpen(GetLastError(), wide, Opening::Existing);
      break;
    case OpenMode::Records: handle = OpenRecordsHandle(wide, created); break;
    case OpenMode::ExistingRecords:
      handle = OpenExistingRecordsHandle(wide);
      if (handle == INVALID_HANDLE_VALUE) return nullptr;
      break;
    case OpenMode::Append: handle = OpenAppendHandle(wide, created); break;
  }
  return std::make_unique<SystemFile>(handle, lockTimeout_, Kind::Plain, created);
}

std::unique_ptr<Replacement> SystemFiles::OpenReplacement(const std::string& path) {
  if (path.empty()) Fail(kFileNotFound);
  return std::make_unique<SystemReplacement>(ReplaceAt(WidePath(path), lockTimeout_));
}

// A folder is flushed through a handle of its own, which only backup semantics open, asking to
// write so that FlushFileBuffers may be called on it. Volumes that refuse it (FAT, a share, a
// user without write access to the folder) give nothing better to do: no failure.
void SystemFiles::FlushFolder(const std::string& path) {
  if (path.empty()) return;
  const OwnedHandle folder(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (folder.valid()) FlushFileBuffers(folder.get());
}

}  // namespace tally::platform
