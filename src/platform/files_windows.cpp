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
#include "platform/replacements.h"
#include "platform/wide_paths_windows.h"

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

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

[[noreturn]] void FailFromSystem(DWORD error, Opening opening = Opening::Existing) {
  Fail(ErrorCodeFromSystem(static_cast<int>(error), opening));
}

[[noreturn]] void FailFromLastError() {
  FailFromSystem(GetLastError());
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsHeld(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

HANDLE OpenWide(const std::wstring& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// A handle closed with this object. A lock taken through it is released first: Windows frees the
// locks of a closed handle in its own time, and the next node should not wait.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  Handle(Handle&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)),
        locked_(std::exchange(other.locked_, false)) {}
  Handle& operator=(Handle&& other) noexcept {
    std::swap(handle_, other.handle_);
    std::swap(locked_, other.locked_);
    return *this;
  }
  ~Handle() { Close(); }

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

  // An exclusive lock for this handle, waiting for another holder up to `timeout`. It takes one
  // byte far past any data the program writes, so the lock only keeps other lockers out, as an
  // advisory lock would; a byte range lock on the data itself would also stop every read and
  // write of another handle, the board's among them.
  void Lock(milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      OVERLAPPED at = LockPosition();
      if (LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        locked_ = true;
        return;
      }
      const DWORD error = GetLastError();
      if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) FailFromSystem(error);
      if (std::chrono::steady_clock::now() >= deadline) FailHeldLock(timeout);
      std::this_thread::sleep_for(kRetryPause);
    }
  }

  void Close() {
    if (!valid()) return;
    if (locked_) {
      OVERLAPPED at = LockPosition();
      UnlockFileEx(handle_, 0, 1, 0, &at);
      locked_ = false;
    }
    CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  }

 private:
  static OVERLAPPED LockPosition() {
    return At((std::uint64_t{kLockOffsetHigh} << 32) | kLockOffsetLow);
  }

  HANDLE handle_;
  bool locked_ = false;
};

// What an open did: the handle it gave, or the error it failed with.
struct Opened {
  Handle handle;
  DWORD error = 0;       // GetLastError() of a failed open
  bool created = false;  // the open made the file
};

Opened OpenHandle(const std::wstring& path, DWORD access, DWORD share, DWORD disposition) {
  Handle handle(OpenWide(path, access, share, disposition));
  if (!handle.valid()) return {Handle(), GetLastError()};
  // OPEN_ALWAYS tells whether the file was there: ERROR_ALREADY_EXISTS after an open that succeeds.
  const bool created = disposition == OPEN_ALWAYS && GetLastError() != ERROR_ALREADY_EXISTS;
  return {std::move(handle), 0, created};
}

// The error code of a failed open of `path`, which was to do what `opening` says. Windows
// refuses to open a folder as a file with "access denied"; the run reports that the name is not a
// file.
int OpenFailureCode(const Opened& opened, const std::wstring& path, Opening opening) {
  if (opened.error == ERROR_ACCESS_DENIED && IsFolder(path)) return kPathFileAccessError;
  return ErrorCodeFromSystem(static_cast<int>(opened.error), opening);
}

[[noreturn]] void FailOpen(const Opened& opened, const std::wstring& path, Opening opening) {
  Fail(OpenFailureCode(opened, path, opening));
}

enum class Create { IfMissing, Never };

// A file of records: read and write asked for, then write alone, then read alone, each next one
// only when the system refuses the one before; a failure is the first open's. A file that is never
// created is not opened to write alone: a file kept by appending must be read to find its end.
Opened OpenRecords(const std::wstring& path, Create create) {
  const DWORD disposition = create == Create::IfMissing ? OPEN_ALWAYS : OPEN_EXISTING;
  Opened first;
  for (const DWORD access :
       {DWORD{GENERIC_READ | GENERIC_WRITE}, DWORD{GENERIC_WRITE}, DWORD{GENERIC_READ}}) {
    if (access == GENERIC_WRITE && create == Create::Never) continue;
    Opened opened = OpenHandle(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, disposition);
    if (opened.handle.valid()) return opened;
    const bool refused = opened.error == ERROR_ACCESS_DENIED;
    if (first.error == 0) first = std::move(opened);
    if (!refused) break;
  }
  return first;
}

// ERROR.LOG is opened unshared; another node appending its record holds it for a moment. A
// missing file is made with the right to delete it, so that an append that writes nothing (a full
// disk) can take it away again; where that right is refused, it is made without it.
Opened OpenAppending(const std::wstring& path) {
  constexpr DWORD kAppend = FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
  const auto deadline = std::chrono::steady_clock::now() + kHeldFileWait;
  for (;;) {
    Opened opened = OpenHandle(path, kAppend, 0, OPEN_EXISTING);
    if (!opened.handle.valid() && opened.error == ERROR_FILE_NOT_FOUND) {
      opened = OpenHandle(path, kAppend | DELETE, 0, CREATE_NEW);
      if (!opened.handle.valid() && opened.error == ERROR_ACCESS_DENIED) {
        opened = OpenHandle(path, kAppend, 0, CREATE_NEW);
      }
      if (opened.handle.valid()) opened.created = true;
      if (!opened.handle.valid() && opened.error == ERROR_FILE_EXISTS) continue;  // another node's
    }
    if (opened.handle.valid() || opened.error != ERROR_SHARING_VIOLATION ||
        std::chrono::steady_clock::now() >= deadline) {
      return opened;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

// A negative offset is an invalid argument to the system; as an OVERLAPPED offset, all ones would
// even mean the end of the file.
void RejectNegative(std::int64_t offset) {
  if (offset < 0) Fail(kPathFileAccessError);
}

// One call moves at most this much, so a count always fits a DWORD.
constexpr std::size_t kMaxChunk = 1u << 30;

// An OVERLAPPED offset of all ones writes at the end of the file whatever the handle's access.
constexpr std::uint64_t kAtEnd = ~std::uint64_t{0};

// How far a write got: the bytes it wrote, and the error that stopped it (ERROR_SUCCESS when all
// went).
struct Written {
  std::size_t done = 0;
  DWORD error = ERROR_SUCCESS;
};

// The one write loop: all of `bytes` at `offset` (kAtEnd: the end of the file), or without one in
// the order of the writes, as a console, a pipe or a file written from its start takes them. A
// write that takes nothing has met a full disk.
Written WriteAll(HANDLE handle, std::string_view bytes, std::optional<std::uint64_t> offset) {
  Written written;
  while (written.done < bytes.size()) {
    OVERLAPPED at{};
    if (offset) at = At(*offset == kAtEnd ? kAtEnd : *offset + written.done);
    DWORD count = 0;
    if (!WriteFile(handle, bytes.data() + written.done,
                   static_cast<DWORD>(std::min(bytes.size() - written.done, kMaxChunk)), &count,
                   offset ? &at : nullptr)) {
      written.error = GetLastError();
      break;
    }
    if (count == 0) {
      written.error = ERROR_DISK_FULL;
      break;
    }
    written.done += count;
  }
  return written;
}

void WriteOrFail(HANDLE handle, std::string_view bytes) {
  const Written written = WriteAll(handle, bytes, std::nullopt);
  if (written.error != ERROR_SUCCESS) FailFromSystem(written.error);
}

// Makes what was written through `handle` durable. A console or a pipe has nothing to make
// durable.
void Flush(HANDLE handle) {
  if (FlushFileBuffers(handle)) return;
  const DWORD error = GetLastError();
  if (error != ERROR_INVALID_HANDLE && error != ERROR_INVALID_FUNCTION) FailFromSystem(error);
}

// Empties the file open as `handle`.
void Empty(HANDLE handle) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
    FailFromLastError();
  }
}

// A file opened by SystemFiles::Open: to read, for records or to append.
class SystemFile final : public File {
 public:
  SystemFile(Opened opened, milliseconds lockTimeout)
      : handle_(std::move(opened.handle)), lockTimeout_(lockTimeout), created_(opened.created) {}

  ~SystemFile() override {
    if (mapped_ != nullptr) UnmapViewOfFile(mapped_);
  }

  std::int64_t Size() override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_.get(), &size)) FailFromLastError();
    return size.QuadPart;
  }

  std::size_t ReadAt(std::int64_t offset, char* data, std::size_t size) override {
    RejectNegative(offset);
    std::size_t done = 0;
    while (done < size) {
      OVERLAPPED at = At(static_cast<std::uint64_t>(offset) + done);
      DWORD count = 0;
      if (!ReadFile(handle_.get(), data + done,
                    static_cast<DWORD>(std::min(size - done, kMaxChunk)), &count, &at)) {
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
      if (GetFileType(handle_.get()) == FILE_TYPE_DISK && GetFileSizeEx(handle_.get(), &size) &&
          size.QuadPart > 0 &&
          static_cast<std::uint64_t>(size.QuadPart) <= (std::numeric_limits<std::size_t>::max)()) {
        // The view keeps the mapping alive once its own handle is closed.
        const HANDLE mapping =
            CreateFileMappingW(handle_.get(), nullptr, PAGE_READONLY, 0, 0, nullptr);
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
    const std::int64_t oldSize = Size();
    const Written written = WriteAll(handle_.get(), bytes, static_cast<std::uint64_t>(offset));
    if (written.error != ERROR_SUCCESS) {
      // A full disk can take part of a record past the old end: it goes again, so the file
      // holds the whole write or none of it. Writes inside the file need no new space.
      CutBack(oldSize);
      FailFromSystem(written.error);
    }
  }

  void Append(std::string_view bytes) override {
    // One write for the whole text, so that records appended by several nodes at once do not
    // interleave; only a short write continues with a second one.
    const Written written = WriteAll(handle_.get(), bytes, kAtEnd);
    if (written.error != ERROR_SUCCESS) {
      if (written.done == 0) DeleteIfMadeEmpty();
      FailFromSystem(written.error);
    }
  }

  void Truncate(std::int64_t size) override {
    LARGE_INTEGER position;
    position.QuadPart = size;
    if (!SetFilePointerEx(handle_.get(), position, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(handle_.get())) {
      FailFromLastError();
    }
  }

  void Flush() override { platform::Flush(handle_.get()); }

  bool Created() const override { return created_; }

  void Lock() override { handle_.Lock(lockTimeout_); }

 private:
  // Takes back what a failed write added past `oldSize`. The run reports the write's own failure,
  // so a failure here adds nothing to that.
  void CutBack(std::int64_t oldSize) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_.get(), &size) || size.QuadPart <= oldSize) return;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = oldSize;
    SetFileInformationByHandle(handle_.get(), FileEndOfFileInfo, &end, sizeof end);
  }

  // A file this open made, and that is still empty, goes when it is closed, so that an append
  // that wrote nothing (a full disk's ERROR.LOG) leaves no empty file behind. Nobody else has it
  // open: an appending open is unshared. A handle without the right to delete leaves it.
  void DeleteIfMadeEmpty() {
    LARGE_INTEGER size;
    if (!created_ || !GetFileSizeEx(handle_.get(), &size) || size.QuadPart != 0) return;
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(handle_.get(), FileDispositionInfo, &gone, sizeof gone);
  }

  Handle handle_;
  milliseconds lockTimeout_;
  bool created_ = false;
  bool mapTried_ = false;
  void* mapped_ = nullptr;  // Map's view, unmapped at the close
  std::size_t mappedSize_ = 0;
};

// The file a replacement writes: for a new file beside the target, also its name and the
// target's. A new file is opened unshared and held until the commit: that tells
// RemoveStaleReplacements of other runs that this one is alive.
class ReplacementFile : public ReplacementHandle {
 public:
  explicit ReplacementFile(Handle handle, std::wstring path = {}, std::wstring target = {})
      : handle_(std::move(handle)), path_(std::move(path)), target_(std::move(target)) {}

  void Write(std::string_view bytes) override { WriteOrFail(handle_.get(), bytes); }
  void Sync() override { platform::Flush(handle_.get()); }
  void Truncate() override {
    Empty(handle_.get());
    if (!FlushFileBuffers(handle_.get())) FailFromLastError();
  }
  void Lock(milliseconds timeout) override { handle_.Lock(timeout); }

  // The new bulletin goes in place whole or not at all. While another program holds the old one
  // open without sharing its deletion, Windows refuses to replace it; the rename tries again for
  // a short while and then gives up with "permission denied", and the replacement removes the new
  // file: the old bulletin stays as it was, and the next run writes the day's callers again from
  // TALLYDAY.DAT. The rename is written through: on disk when MoveFileExW returns.
  void Rename() override {
    // The new file is opened unshared; it cannot be renamed while this handle is open.
    handle_.Close();
    const auto deadline = std::chrono::steady_clock::now() + kHeldFileWait;
    for (;;) {
      if (MoveFileExW(path_.c_str(), target_.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return;
      }
      const DWORD error = GetLastError();
      if (!IsHeld(error) || std::chrono::steady_clock::now() >= deadline) FailFromSystem(error);
      std::this_thread::sleep_for(kRetryPause);
    }
  }
  // The rename is written through (MOVEFILE_WRITE_THROUGH): nothing is left to flush.
  void SyncRename() override {}
  void Unlink() override {
    handle_.Close();
    DeleteFileW(path_.c_str());
  }

 private:
  Handle handle_;
  std::wstring path_;  // beside the target, so that the rename stays on one volume
  std::wstring target_;

 protected:
  HANDLE handle() const { return handle_.get(); }
};

// A device (NUL, CON) or a pipe has nothing to make durable; some refuse to flush (NUL does under
// Wine).
class DeviceFile final : public ReplacementFile {
 public:
  using ReplacementFile::ReplacementFile;
  void Sync() override { FlushFileBuffers(handle()); }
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

// The file a symbolic link or another reparse point leads to, as the system names it; the link
// itself when that file cannot be opened (a link that names no file).
std::wstring LinkedFile(const std::wstring& link) {
  const Handle file(CreateFileW(link.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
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

// How a replacement of the file at `path` takes its place: every choice but the one that only
// making the new file tells (whether its folder takes it) is made here, for the run's
// replacements and the check's looks alike.
struct ReplacementPlan {
  ReplacementLook::Way way = ReplacementLook::Way::Beside;
  std::wstring target;  // the file replaced: the one a link leads to
  bool exists = false;
  bool link = false;
  Handle device;  // Through: the device or pipe, open to write
};

ReplacementPlan PlanReplacement(const std::wstring& path) {
  ReplacementPlan plan;
  plan.target = path;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // A link stays: the file it leads to is replaced, by a new file beside that one.
    plan.link = true;
    plan.target = LinkedFile(path);
    attributes = GetFileAttributesW(plan.target.c_str());
  }
  // Refused now rather than at the rename, after the whole bulletin has been written.
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) Fail(kPathFileAccessError);
    if (attributes & FILE_ATTRIBUTE_READONLY) Fail(kPermissionDenied);
  }
  plan.exists = attributes != INVALID_FILE_ATTRIBUTES;
  // A device (NUL, CON) or a pipe is written through and never replaced. A file's open is closed
  // at once: held, it would keep the board from opening the bulletin unshared.
  Handle opened(OpenWide(plan.target, GENERIC_WRITE, kShareAll, OPEN_EXISTING));
  if (opened.valid() && GetFileType(opened.get()) != FILE_TYPE_DISK) {
    plan.way = ReplacementLook::Way::Through;
    plan.device = std::move(opened);
  }
  return plan;
}

// The replacement of the file at `path`.
std::unique_ptr<Replacement> ReplaceAt(const std::wstring& path, milliseconds lockTimeout) {
  ReplacementPlan plan = PlanReplacement(path);
  if (plan.way == ReplacementLook::Way::Through) {
    return MakeWriteThrough(std::make_unique<DeviceFile>(std::move(plan.device)));
  }
  const std::wstring& target = plan.target;
  RemoveStaleReplacements(target);
  static std::atomic<unsigned> serial{0};
  for (;;) {
    std::wstring beside = ReplacementName<wchar_t>(target, GetCurrentProcessId(), ++serial);
    Opened created = OpenHandle(beside, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    if (created.handle.valid()) {
      return MakeNewFileBeside(
          std::make_unique<ReplacementFile>(std::move(created.handle), std::move(beside), target));
    }
    if (created.error == ERROR_FILE_EXISTS) continue;  // left behind by an earlier process
    // A bulletin the board's user may write in a folder that user may not: rewritten in place.
    if (created.error == ERROR_ACCESS_DENIED && plan.exists) {
      Handle itself(OpenWide(target, GENERIC_WRITE, kShareAll, OPEN_EXISTING));
      if (itself.valid()) {
        return MakeRewriteInPlace(std::make_unique<ReplacementFile>(std::move(itself)),
                                  lockTimeout);
      }
    }
    FailOpen(created, beside, Opening::Creating);
  }
}

// The folder that a file at `path` is made in, as a full path; a drive's root keeps its "\".
std::wstring FolderOf(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);  // the size asked for, with its terminating null
  }
  const std::size_t separator = full.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return full;
  return full.substr(0, separator == 2 && full[1] == L':' ? 3 : separator);
}

// The error of asking to make a file in `folder`, 0 when it may: the folder opened for that right
// alone, which makes nothing.
DWORD AddFileError(const std::wstring& folder) {
  const Handle opened(CreateFileW(folder.c_str(), FILE_ADD_FILE, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return opened.valid() ? 0 : GetLastError();
}

// The code of making a file in `folder`, 0 when it would be made.
int CreateCode(const std::wstring& folder) {
  const DWORD error = AddFileError(folder);
  if (error == 0) return 0;
  // A folder that is not there cannot be opened: the file would be made in a missing folder.
  if (error == ERROR_FILE_NOT_FOUND) return kPathNotFound;
  return ErrorCodeFromSystem(static_cast<int>(error), Opening::Creating);
}

// The error of asking to write the existing file at `path`, 0 when it may: an open for writing
// that makes nothing and is closed at once.
DWORD WriteError(const std::wstring& path) {
  const Handle opened(OpenWide(path, GENERIC_WRITE, kShareAll, OPEN_EXISTING));
  return opened.valid() ? 0 : GetLastError();
}

}  // namespace

// Paths are code page 437 text like everything else the run handles. Windows takes "\\" and "/"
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

std::string NarrowPath(const std::wstring& path) {
  if (path.empty()) return {};
  const UINT codePage = IsValidCodePage(437) ? 437 : CP_ACP;
  const int size = static_cast<int>(path.size());
  const int length =
      WideCharToMultiByte(codePage, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, path.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

SystemFiles::SystemFiles(milliseconds lockTimeout) : lockTimeout_(lockTimeout) {}

std::unique_ptr<File> SystemFiles::Open(const std::string& path, OpenMode mode) {
  // An empty path names no file, whatever the mode would do with a missing one.
  if (path.empty()) Fail(kFileNotFound);
  const std::wstring wide = WidePath(path);
  Opened opened;
  Opening opening = Opening::Existing;
  switch (mode) {
    case OpenMode::ReadShared:
      opened = OpenHandle(wide, GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
      break;
    case OpenMode::Records:
      opened = OpenRecords(wide, Create::IfMissing);
      opening = Opening::Creating;
      break;
    case OpenMode::ExistingRecords: opened = OpenRecords(wide, Create::Never); break;
    case OpenMode::Append:
      opened = OpenAppending(wide);
      opening = Opening::Creating;
      break;
  }
  if (!opened.handle.valid()) {
    const int code = OpenFailureCode(opened, wide, opening);
    // A file kept only when the sysop has made it: missing from a folder that is there, it is no
    // failure.
    if (mode == OpenMode::ExistingRecords && code == kFileNotFound) return nullptr;
    Fail(code);
  }
  return std::make_unique<SystemFile>(std::move(opened), lockTimeout_);
}

std::unique_ptr<Replacement> SystemFiles::OpenReplacement(const std::string& path) {
  if (path.empty()) Fail(kFileNotFound);
  return ReplaceAt(WidePath(path), lockTimeout_);
}

// A folder is flushed through a handle of its own, which only backup semantics open, asking to
// write so that FlushFileBuffers may be called on it. Volumes that refuse it (FAT, a share, a
// user without write access to the folder) give nothing better to do: no failure.
void SystemFiles::FlushFolder(const std::string& path) {
  if (path.empty()) return;
  const Handle folder(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (folder.valid()) FlushFileBuffers(folder.get());
}

Entry SystemFiles::Look(const std::string& path) {
  if (path.empty()) return {EntryKind::Missing, kFileNotFound};
  const std::wstring wide = WidePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
      return {EntryKind::Missing, ErrorCodeFromSystem(static_cast<int>(error), Opening::Creating)};
    }
    return {EntryKind::Missing, CreateCode(FolderOf(wide))};
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {EntryKind::Folder, kPathFileAccessError};
  if (attributes & FILE_ATTRIBUTE_READONLY) return {EntryKind::File, kPermissionDenied};
  // An open to write that makes nothing and is closed at once; it also tells a device.
  const Handle opened(OpenWide(wide, GENERIC_WRITE, kShareAll, OPEN_EXISTING));
  if (!opened.valid()) {
    return {EntryKind::File, ErrorCodeFromSystem(static_cast<int>(GetLastError()))};
  }
  return {GetFileType(opened.get()) == FILE_TYPE_DISK ? EntryKind::File : EntryKind::Device, 0};
}

ReplacementLook SystemFiles::LookAtReplacement(const std::string& path) {
  ReplacementLook look;
  try {
    if (path.empty()) Fail(kFileNotFound);
    const ReplacementPlan plan = PlanReplacement(WidePath(path));
    look.way = plan.way;
    look.target = NarrowPath(plan.target);
    look.exists = plan.exists;
    look.link = plan.link;
    if (plan.way == ReplacementLook::Way::Through) return look;
    const std::wstring folder = FolderOf(plan.target);
    const DWORD refused = AddFileError(folder);
    if (refused == 0) return look;
    if (refused == ERROR_ACCESS_DENIED && plan.exists && WriteError(plan.target) == 0) {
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
