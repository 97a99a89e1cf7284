#include "support/memory_files.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/failure.h"

namespace tally::test {

namespace {

using Entry = MemoryFiles::Entry;
using EntryMap = std::map<std::string, std::shared_ptr<Entry>>;

class MemoryFile final : public platform::File {
 public:
  explicit MemoryFile(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
  ~MemoryFile() override {
    if (holdsLock_) entry_->locked = false;
  }

  std::int64_t Size() override { return static_cast<std::int64_t>(entry_->bytes.size()); }

  std::size_t ReadAt(std::int64_t offset, char* data, std::size_t size) override {
    if (offset < 0) platform::Fail(platform::kBadRecordNumber);
    const std::string& bytes = entry_->bytes;
    if (static_cast<std::uint64_t>(offset) >= bytes.size()) return 0;
    const std::size_t count = std::min(size, bytes.size() - static_cast<std::size_t>(offset));
    std::copy_n(bytes.data() + offset, count, data);
    return count;
  }

  void WriteAt(std::int64_t offset, std::string_view bytes) override {
    if (offset < 0) platform::Fail(platform::kBadRecordNumber);
    std::string& stored = entry_->bytes;
    const auto start = static_cast<std::size_t>(offset);
    if (stored.size() < start + bytes.size()) stored.resize(start + bytes.size(), '\0');
    std::copy(bytes.begin(), bytes.end(), stored.begin() + static_cast<std::ptrdiff_t>(start));
  }

  void Append(std::string_view bytes) override { entry_->bytes += bytes; }

  void Truncate(std::int64_t size) override {
    if (size < 0) platform::Fail(platform::kInvalidArgument);
    entry_->bytes.resize(static_cast<std::size_t>(size), '\0');
  }

  void Flush() override {}

  void Lock() override {
    if (holdsLock_) return;
    // One thread: a lock held now is held by an open that will not let go while we wait.
    if (entry_->locked) platform::Fail(platform::kPermissionDenied);
    entry_->locked = true;
    holdsLock_ = true;
  }

 private:
  std::shared_ptr<Entry> entry_;
  bool holdsLock_ = false;
};

// A new entry of its own, put at `path` in `entries` by the commit.
class MemoryReplacement final : public platform::Replacement {
 public:
  MemoryReplacement(EntryMap& entries, std::string path)
      : entries_(entries), path_(std::move(path)) {}

  void Write(std::string_view bytes) override { entry_->bytes += bytes; }
  void Commit() override {
    if (committed_) platform::Fail(platform::kPathFileAccessError);
    entries_[path_] = entry_;
    committed_ = true;
  }

 private:
  EntryMap& entries_;
  std::string path_;
  std::shared_ptr<Entry> entry_ = std::make_shared<Entry>();
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<platform::File> MemoryFiles::Open(const std::string& path,
                                                  platform::OpenMode mode) {
  if (path.empty()) platform::Fail(platform::kFileNotFound);
  auto found = entries_.find(path);
  if (found != entries_.end() && found->second->folder) {
    platform::Fail(platform::kPathFileAccessError);
  }
  switch (mode) {
    case platform::OpenMode::ReadShared:
      if (found == entries_.end()) platform::Fail(platform::kFileNotFound);
      break;
    case platform::OpenMode::ExistingRecords:
      if (found == entries_.end()) return nullptr;
      break;
    case platform::OpenMode::Records:
    case platform::OpenMode::Append:
      if (found == entries_.end()) found = entries_.emplace(path, std::make_shared<Entry>()).first;
      break;
  }
  return std::make_unique<MemoryFile>(found->second);
}

std::unique_ptr<platform::Replacement> MemoryFiles::OpenReplacement(const std::string& path) {
  if (path.empty()) platform::Fail(platform::kFileNotFound);
  const auto found = entries_.find(path);
  if (found != entries_.end() && found->second->folder) {
    platform::Fail(platform::kPathFileAccessError);
  }
  return std::make_unique<MemoryReplacement>(entries_, path);
}

void MemoryFiles::Put(const std::string& path, std::string bytes) {
  auto entry = std::make_shared<Entry>();
  entry->bytes = std::move(bytes);
  entries_[path] = std::move(entry);
}

void MemoryFiles::PutFolder(const std::string& path) {
  auto entry = std::make_shared<Entry>();
  entry->folder = true;
  entries_[path] = std::move(entry);
}

std::optional<std::string> MemoryFiles::Get(const std::string& path) const {
  const auto found = entries_.find(path);
  if (found == entries_.end() || found->second->folder) return std::nullopt;
  return found->second->bytes;
}

}  // namespace tally::test
