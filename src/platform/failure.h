#pragma once
// The one kind of failure of a run. It carries a positive error code and is thrown where the
// fault is found; only Run catches it, and the error handler turns the code into a message.

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace tally::platform {

// The codes the program raises itself or maps the system's failures onto.
enum ErrorCode : int {
  kInvalidArgument = 5,  // a negative length, a position below 1
  kOutOfMemory = 7,
  kOverflow = 6,  // a number outside its whole-number type, a scan past column 32767
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadRecordLength = 59,  // a file of records holds bytes that are no whole records: damage
  kDiskFull = 61,
  kInputPastEnd = 62,     // a text file ended before the line asked for
  kBadRecordNumber = 63,  // a record or byte position of 0 or below
  kBadFileName = 64,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

class Failure : public std::exception {
 public:
  explicit Failure(int code) noexcept : code_(code) {}
  // A lock that another holder kept for all of `waited`: kPermissionDenied, and how long.
  static Failure HeldLock(std::chrono::milliseconds waited) noexcept {
    Failure failure(kPermissionDenied);
    failure.heldLockWait_ = waited;
    return failure;
  }
  int code() const noexcept { return code_; }
  // How long the lock was waited for, when the failure is a lock that another holder kept.
  std::optional<std::chrono::milliseconds> heldLockWait() const noexcept { return heldLockWait_; }
  const char* what() const noexcept override { return "tallyday failure"; }

 private:
  int code_;
  std::optional<std::chrono::milliseconds> heldLockWait_;
};

// The text of an error code: five of them name `path` in it (MessageNamesPath); a code of no
// name of its own is "Error " and its number.
std::string CodeMessage(int code, std::string_view path);
bool MessageNamesPath(int code);

// The error handler's message: the code's text, and where that names no path, ":  " and
// `currentPath` after it, unless that is empty. So every failure says what failed and where:
// "Disk Full:  C:\SC\TALLYDAY.DAT", "Bad Record Number:  /bbs/CALLER".
std::string ErrorMessage(int code, std::string_view currentPath);

// The message of `failure`: ErrorMessage of its code, but for a lock that another holder kept,
// which names the locked file (`currentPath`, the file the run opened last), how long the run
// waited and who holds it: "Permission Denied:  C:\SC\TALLYDAY.DAT is locked by another
// node's run: waited 30 seconds for it".
std::string FailureMessage(const Failure& failure, std::string_view currentPath);

[[noreturn]] inline void Fail(int code) {
  throw Failure(code);
}

// A lock that another holder kept for all of `waited`.
[[noreturn]] inline void FailHeldLock(std::chrono::milliseconds waited) {
  throw Failure::HeldLock(waited);
}

}  // namespace tally::platform
